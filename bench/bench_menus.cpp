// The menu's paint: one hover change on a framed 20-item menu of 300 x 400 (labels rendered with
// the fixed-width test glyphs, the hover bar, a 2-px frame) on a 640 x 480 scene: the pointer
// moves from one item to the next, the input is processed and the changed rectangle repainted.
// The yardstick is a memcpy of the menu's rectangle (300 x 400 pixels of 4 bytes).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"

namespace kest {
namespace {

constexpr std::int32_t kLeft = 100, kTop = 40, kRows = 20, kLine = 16, kSpacing = 4;

void BM_MenuHoverChange(benchmark::State& state) {
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  TKestBaseList list(640, 480);
  list.Messages().glyphs = &glyphs;
  auto& menu = static_cast<TKestMenu&>(*list.CreateByKind(LT_MENU));
  menu.SetParent(&list.ActiveScreen());
  std::string text;
  for (int i = 0; i < kRows; ++i) text += (i ? "\n" : "") + std::string("Item ") + std::to_string(i);
  // 300 wide: "Item 19" is 56 px, the frame 2 + 2, margins 2 x 120. 400 high: 20 rows of 16 px,
  // 19 spacings of 4 and the frame 2 + 2.
  SetProp(menu, PR_FONTHEIGHT, kLine);
  SetProp(menu, PR_TEXT, text);
  SetProp(menu, PR_ROWCOUNT, kRows);
  SetProp(menu, PR_LINESPACE, kSpacing);
  SetProp(menu, PR_BORDERWIDTH, 2);
  SetProp(menu, PR_BORDERCOLOR, 0xE0E0E0);
  SetProp(menu, PR_MARGINX, 120);
  SetProp(menu, PR_COLOR, 0x402010);
  SetProp(menu, PR_HOVERCOLOR, 0x906030);
  SetProp(menu, PR_FONTCOLOR, 0xFFFFFF);
  SetProp(menu, PR_FONTHOVERCOLOR, 0x60FFFF);
  SetProp(menu, PR_LEFT, kLeft);
  SetProp(menu, PR_TOP, kTop);
  menu.Created();
  list.Update(16);
  list.Draw();
  if (menu.Width() != 300 || menu.Height() != 400) {
    state.SkipWithError(("the menu is " + std::to_string(menu.Width()) + " x " + std::to_string(menu.Height())).c_str());
    return;
  }
  std::int32_t row = 0;
  for (auto _ : state) {
    row = (row + 1) % kRows;
    list.MouseMoved(kLeft + 150, kTop + 2 + row * (kLine + kSpacing) + kLine / 2);
    list.ProcessInput(16);
    list.Update(16);
    list.Draw();
  }
  if (menu.HoverIndex() != row) state.SkipWithError("the hover did not follow the pointer");
}
BENCHMARK(BM_MenuHoverChange)->Unit(benchmark::kMicrosecond);

void BM_MenuRectMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(300 * 400 * 4, 1), to(300 * 400 * 4);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MenuRectMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kest
