// The value controls and text fields, side by side with their floors:
//  - a keystroke in a 1 MiB memo (the insertion, the relayout of its paragraph and the repaint of
//    the visible lines) against a bare memmove of the text (what any insertion into one buffer
//    costs);
//  - a 400-px gauge of 8-px tiles repainted (the bar and its lost part drawn from their cells)
//    against pixman compositing the same tiles from a repeating source.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/components/text_box.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "render/dibx.h"

namespace kest {
namespace {

// 1 MiB of lines of 60 characters (ASCII and double-byte), CR LF between them.
std::string MemoText() {
  std::string text;
  const std::string line = "The quick brown fox \x82\xA0\x82\xA2\x82\xA4 jumps over the lazy dog \x96\xBC\x91\x4F ok";
  while (text.size() + line.size() + 2 < TTextField::kMemoCap) text += line + "\r\n";
  return text;
}

void BM_MemoKeystroke_kest(benchmark::State& state) {
  TKestBaseList list(640, 480);
  auto& memo = static_cast<TKestTextBox&>(*list.CreateByKind(LT_MEMO));
  memo.SetParent(&list.ActiveScreen());
  memo.SetBounds(0, 0, 400, 300);
  memo.WriteProperty(PR_TEXT, MemoText());
  memo.Field().PlaceCaret(memo.Field().Text().size() / 2, Extend::No);
  list.Update(16);  // placed: it has the focus
  TDIBX target(640, 480, 32);
  bool add = true;
  for (auto _ : state) {
    // A character typed, then taken back, so the text stays at its size.
    if (add) memo.FieldText("a");
    else memo.FieldKeyDown(8);
    add = !add;
    memo.PaintField(target);
    benchmark::DoNotOptimize(target.PixelAddress(0, 0));
  }
}
BENCHMARK(BM_MemoKeystroke_kest)->Name("Controls/MemoKeystroke/kest")->Unit(benchmark::kMicrosecond);

void BM_MemoKeystroke_memmove(benchmark::State& state) {
  std::string text = MemoText();
  const std::size_t middle = text.size() / 2;
  text.reserve(text.size() + 1);
  bool add = true;
  for (auto _ : state) {
    if (add) text.insert(middle, 1, 'a');
    else text.erase(middle, 1);
    add = !add;
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_MemoKeystroke_memmove)->Name("Controls/MemoKeystroke/memmove")->Unit(benchmark::kMicrosecond);

constexpr std::int32_t kGaugeLength = 400, kCell = 8, kThickness = 12;

// The gauge's two cells side by side: the bar and the lost part.
std::vector<std::uint32_t> GaugeCells() {
  std::vector<std::uint32_t> pixels(2 * kCell * kThickness);
  for (std::int32_t y = 0; y < kThickness; ++y)
    for (std::int32_t x = 0; x < 2 * kCell; ++x)
      pixels[static_cast<std::size_t>(y * 2 * kCell + x)] = x < kCell ? 0xFF40D060u + static_cast<std::uint32_t>(x) : 0xFFE04040u;
  return pixels;
}

void BM_GaugeRepaint_kest(benchmark::State& state) {
  TDIBX cells(2 * kCell, kThickness, 32);
  const std::vector<std::uint32_t> pixels = GaugeCells();
  for (std::int32_t y = 0; y < kThickness; ++y)
    for (std::int32_t x = 0; x < 2 * kCell; ++x) cells.SetPixel(x, y, pixels[static_cast<std::size_t>(y * 2 * kCell + x)]);
  TDIBX target(640, 480, 32);
  // The bar at 70 % and a lost part of 20 %, as the gauge draws them: each cell tiled from the
  // gauge's edge.
  const Rect bar{100, 100, 100 + kGaugeLength * 7 / 10, 100 + kThickness};
  const Rect lost{bar.right, 100, bar.right + kGaugeLength / 5, 100 + kThickness};
  for (auto _ : state) {
    target.TileDraw(bar, cells, {0, 0, kCell, kThickness}, {0, 0, 0, 0});
    target.TileDraw(lost, cells, {kCell, 0, 2 * kCell, kThickness}, {lost.left - bar.left, 0, 0, 0});
    benchmark::DoNotOptimize(target.PixelAddress(0, 0));
  }
}
BENCHMARK(BM_GaugeRepaint_kest)->Name("Controls/GaugeRepaint/kest")->Unit(benchmark::kMicrosecond);

void BM_GaugeRepaint_pixman(benchmark::State& state) {
  std::vector<std::uint32_t> bar_bits(kCell * kThickness), lost_bits(kCell * kThickness);
  const std::vector<std::uint32_t> pixels = GaugeCells();
  for (std::int32_t y = 0; y < kThickness; ++y)
    for (std::int32_t x = 0; x < kCell; ++x) {
      bar_bits[static_cast<std::size_t>(y * kCell + x)] = pixels[static_cast<std::size_t>(y * 2 * kCell + x)];
      lost_bits[static_cast<std::size_t>(y * kCell + x)] = pixels[static_cast<std::size_t>(y * 2 * kCell + kCell + x)];
    }
  std::vector<std::uint32_t> dst_bits(640 * 480);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, dst_bits.data(), 640 * 4);
  pixman_image_t* bar = pixman_image_create_bits(PIXMAN_x8r8g8b8, kCell, kThickness, bar_bits.data(), kCell * 4);
  pixman_image_t* lost = pixman_image_create_bits(PIXMAN_x8r8g8b8, kCell, kThickness, lost_bits.data(), kCell * 4);
  pixman_image_set_repeat(bar, PIXMAN_REPEAT_NORMAL);
  pixman_image_set_repeat(lost, PIXMAN_REPEAT_NORMAL);
  const std::int32_t bar_length = kGaugeLength * 7 / 10, lost_length = kGaugeLength / 5;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, bar, nullptr, dst, 0, 0, 0, 0, 100, 100, bar_length, kThickness);
    pixman_image_composite32(PIXMAN_OP_SRC, lost, nullptr, dst, bar_length, 0, 0, 0, 100 + bar_length, 100, lost_length,
                             kThickness);
    benchmark::DoNotOptimize(dst_bits.data());
  }
  pixman_image_unref(bar);
  pixman_image_unref(lost);
  pixman_image_unref(dst);
}
BENCHMARK(BM_GaugeRepaint_pixman)->Name("Controls/GaugeRepaint/pixman")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kest
