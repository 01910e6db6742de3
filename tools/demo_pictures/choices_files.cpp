// The demo choices scene's files: the menu's scroll picture (four 12 x 12 cells side by side: up
// arrow, down arrow, track, thumb), its check mark (12 x 12, magenta keyed out), and the room of
// the selection image in the dark and lit (200 x 150; its regions are demo/room.regions), and the
// preview menu's lamps, their previews and the flash of a choice (the menu file is demo/lamps.prevmenu).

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

// The room: a wall, a door, a round window and a star-shaped lamp; `lit` brightens each.
std::uint32_t RoomPixel(bool lit, std::int32_t x, std::int32_t y) {
  const double wx = (x + 0.5 - 135) / 35, wy = (y + 0.5 - 45) / 25;
  if (x >= 30 && x <= 69 && y >= 40 && y <= 139) return lit ? 0xD08040 : 0x603818;           // the door
  if (wx * wx + wy * wy <= 1) return lit ? 0xA0E0FF : 0x203048;                               // the window
  if (x >= 111 && x <= 158 && y >= 82 && y <= 127) return lit ? 0xFFF060 : 0x504020;          // the lamp's box
  return lit ? 0xC8B090 : 0x584838;                                                           // the wall
}
std::uint32_t RoomDark(std::int32_t x, std::int32_t y) { return RoomPixel(false, x, y); }
std::uint32_t RoomLit(std::int32_t x, std::int32_t y) { return RoomPixel(true, x, y); }

void WriteStill(const std::filesystem::path& file, std::int32_t width, std::int32_t height,
                std::uint32_t (*fill)(std::int32_t, std::int32_t), std::int32_t key = -1) {
  TZelkFrameList list;
  list.frames.push_back(Frame(MakeZelkPicture(width, height, 24, fill), key));
  WriteFileAtomically(file.string(), list.Write());
}

// A picture of `count` frames of `delay` ms, frame f drawn by fill(f, x, y).
template <typename Fill>
void WriteFrames(const std::filesystem::path& file, std::int32_t width, std::int32_t height, std::int32_t count,
                 std::int32_t delay, Fill fill) {
  TZelkFrameList list;
  for (std::int32_t f = 0; f < count; ++f) {
    auto frame = Frame(MakeZelkPicture(width, height, 24, [&](std::int32_t x, std::int32_t y) { return fill(f, x, y); }));
    frame->Delay = delay;
    list.frames.push_back(std::move(frame));
  }
  WriteFileAtomically(file.string(), list.Write());
}

// The preview menu's three lamps (red, green, blue): a 64 x 24 button dark and lit, and a
// 208 x 64 preview of the lamp's light, its stripes drifting in two frames.
constexpr std::uint32_t kLampColours[3] = {0xE04030, 0x40D040, 0x4060F0};
constexpr std::int32_t kLampWidth = 64, kLampHeight = 24, kPreviewWidth = 208, kPreviewHeight = 64;

std::uint32_t Scaled(std::uint32_t colour, std::uint32_t percent) {
  const auto part = [&](int shift) { return (((colour >> shift) & 0xFF) * percent / 100) << shift; };
  return part(16) | part(8) | part(0);
}

void WriteLampFiles(const std::filesystem::path& folder, std::int32_t lamp) {
  const std::uint32_t colour = kLampColours[lamp];
  const std::string stem = "pv_" + std::to_string(lamp);
  const auto button = [colour](std::uint32_t percent) {
    return [colour, percent](std::int32_t, std::int32_t x, std::int32_t y) {
      const bool edge = x < 2 || y < 2 || x >= kLampWidth - 2 || y >= kLampHeight - 2;
      return edge ? 0xE0E0E0u : Scaled(colour, percent);
    };
  };
  WriteFrames(folder / (stem + ".zel"), kLampWidth, kLampHeight, 1, 100, button(40));
  WriteFrames(folder / (stem + "_on.zel"), kLampWidth, kLampHeight, 1, 100, button(100));
  WriteFrames(folder / (stem + "_show.zel"), kPreviewWidth, kPreviewHeight, 2, 250,
              [colour](std::int32_t f, std::int32_t x, std::int32_t y) {
                return ((x + y) / 8 + f) % 2 ? colour : Scaled(colour, 60);
              });
}

}  // namespace

void WriteChoicesFiles(const std::filesystem::path& folder) {
  WriteStill(folder / "scroll.zel", 4 * kCell, kCell, ScrollPixel);
  WriteStill(folder / "check.zel", kCell, kCell, CheckPixel, static_cast<std::int32_t>(kKey));
  WriteStill(folder / "room.zel", 200, 150, RoomDark);
  WriteStill(folder / "room_lit.zel", 200, 150, RoomLit);
  for (std::int32_t lamp = 0; lamp < 3; ++lamp) WriteLampFiles(folder, lamp);
  // A chosen lamp's button flashes white, and its preview fades from white, in three 100-ms frames.
  WriteFrames(folder / "pv_click.zel", kLampWidth, kLampHeight, 3, 100,
              [](std::int32_t f, std::int32_t, std::int32_t) { return Scaled(0xFFFFFF, 100 - 25 * static_cast<std::uint32_t>(f)); });
  WriteFrames(folder / "pv_chosen.zel", kPreviewWidth, kPreviewHeight, 3, 100,
              [](std::int32_t f, std::int32_t, std::int32_t) { return Scaled(0xFFFFFF, 100 - 25 * static_cast<std::uint32_t>(f)); });
}

}  // namespace kest::demo
