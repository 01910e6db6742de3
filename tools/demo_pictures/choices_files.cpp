// The demo choices scene's files: the menu's scroll picture (four 12 x 12 cells side by side: up
// arrow, down arrow, track, thumb) and its check mark (12 x 12, magenta keyed out).

#include "demo_files.h"
#include "images/zelk_fixture.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

constexpr std::int32_t kCell = 12;
constexpr std::uint32_t kKey = 0xFF00FF;

// An arrow cell: a triangle pointing up or down on a dark ground, lit edges.
std::uint32_t ArrowPixel(bool up, std::int32_t x, std::int32_t y) {
  const std::int32_t row = up ? y : kCell - 1 - y;
  const bool in_triangle = row >= 3 && row <= 8 && x >= 6 - (row - 3) && x <= 5 + (row - 3);
  if (x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1) return 0xC0C0C0;
  return in_triangle ? 0xFFFFFF : 0x404858;
}

std::uint32_t ScrollPixel(std::int32_t x, std::int32_t y) {
  const std::int32_t cell = x / kCell, cx = x % kCell;
  switch (cell) {
    case 0: return ArrowPixel(true, cx, y);
    case 1: return ArrowPixel(false, cx, y);
    case 2: return (cx == 5 || cx == 6) ? 0x606878 : 0x202830;  // the track: a groove
    default: return (cx == 0 || cx == kCell - 1) ? 0xFFE080 : 0xC09030;  // the thumb
  }
}

// A tick: two strokes, the rest keyed out.
std::uint32_t CheckPixel(std::int32_t x, std::int32_t y) {
  const bool short_stroke = x >= 1 && x <= 4 && (y == x + 5 || y == x + 6);
  const bool long_stroke = x >= 4 && x <= 10 && (y == 13 - x || y == 14 - x);
  return short_stroke || long_stroke ? 0x40FF40 : kKey;
}

void WriteStill(const std::filesystem::path& file, std::int32_t width, std::int32_t height,
                std::uint32_t (*fill)(std::int32_t, std::int32_t), std::int32_t key = -1) {
  TZelkFrameList list;
  list.frames.push_back(Frame(MakeZelkPicture(width, height, 24, fill), key));
  WriteFileAtomically(file.string(), list.Write());
}

}  // namespace

void WriteChoicesFiles(const std::filesystem::path& folder) {
  WriteStill(folder / "scroll.zel", 4 * kCell, kCell, ScrollPixel);
  WriteStill(folder / "check.zel", kCell, kCell, CheckPixel, static_cast<std::int32_t>(kKey));
}

}  // namespace kest::demo
