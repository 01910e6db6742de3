// The showcase story's pictures: the title screen's sky, the classroom at dusk and the riverside
// at night, the message window, the buttons and save slots, the petals and fireflies, and the
// settings sliders. Painted with the canvas (smooth edges, gradients) and written as layered
// images with their masks.

#include <cmath>

#include "canvas.h"
#include "demo_files.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

constexpr float kPi = 3.14159265f;

// One frame; with `masked` the canvas's coverage becomes the frame's mask.
void WriteCanvas(const std::filesystem::path& file, const Canvas& canvas, bool masked) {
  TZelkFrameList list;
  auto frame = Frame(canvas.Picture());
  if (masked) frame->mask = canvas.Mask();
  list.frames.push_back(std::move(frame));
  WriteFileAtomically(file.string(), list.Write());
}

// Cells side by side in one frame (a slider's track, thumb and buttons).
void WriteCells(const std::filesystem::path& file, const std::vector<Canvas>& cells, bool masked) {
  Canvas strip(cells.front().Width() * static_cast<std::int32_t>(cells.size()), cells.front().Height());
  for (std::size_t i = 0; i < cells.size(); ++i) strip.Paste(cells[i], static_cast<std::int32_t>(i) * cells.front().Width(), 0);
  WriteCanvas(file, strip, masked);
}

void Stars(Canvas& canvas, std::uint32_t seed, int count, float bottom) {
  Dice dice(seed);
  for (int i = 0; i < count; ++i) {
    const float x = dice.Between(0, static_cast<float>(canvas.Width())), y = dice.Between(0, bottom);
    const float size = dice.Between(0.5f, 1.4f), light = dice.Between(0.3f, 1.0f) * (1 - y / bottom * 0.7f);
    canvas.Ellipse(x, y, size, size, Hex(0xFFF8E8), light);
    if (size > 1.25f) canvas.Glow(x, y, 6, Hex(0xC8D8FF), 0.35f * light);
  }
}

// Hills as a wavy horizon: the ground below height(x).
template <typename Height>
void Hills(Canvas& canvas, Height height, Colour top, Colour bottom) {
  const float h = static_cast<float>(canvas.Height());
  canvas.Shape(0, 0, static_cast<float>(canvas.Width()), h, [&](float x, float y) { return y >= height(x); },
               [&](float x, float y) { return Mix(top, bottom, (y - height(x)) / 120); });
}

// Cherry blossoms: clusters of pink discs around the branch ends.
void Blossoms(Canvas& canvas, float cx, float cy, float spread, int count, std::uint32_t seed) {
  Dice dice(seed);
  for (int i = 0; i < count; ++i) {
    const float a = dice.Between(0, 2 * kPi), d = spread * std::sqrt(dice.Next());
    const float x = cx + d * std::cos(a), y = cy + d * std::sin(a) * 0.7f, r = dice.Between(5, 11);
    const Colour c = Mix(Hex(0xF2A7C0), Hex(0xFFE4EE), dice.Next());
    canvas.Ellipse(x, y, r, r * 0.85f, c, dice.Between(0.55f, 0.9f));
  }
}

void TitleBackground(const std::filesystem::path& folder) {
  Canvas c(640, 480);
  c.Fill([](float, float y) {
    return Gradient({{0.0f, Hex(0x141A48)}, {0.45f, Hex(0x5A3C7C)}, {0.75f, Hex(0xD27C96)}, {1.0f, Hex(0xF6C49A)}}, y / 360);
  });
  Stars(c, 11, 90, 200);
  c.Glow(150, 300, 240, Hex(0xFFD8B0), 0.35f);
  Hills(c, [](float x) { return 330 + 18 * std::sin(x / 90) + 8 * std::sin(x / 31 + 1); }, Hex(0x3A2F5C), Hex(0x1C1830));
  Hills(c, [](float x) { return 380 + 14 * std::sin(x / 70 + 2) + 6 * std::sin(x / 23); }, Hex(0x241D3C), Hex(0x100C1C));
  // A cherry tree on the right: trunk, branches, blossoms.
  const Colour bark = Hex(0x2A1C24);
  c.Polygon({540, 480, 600, 480, 585, 330, 560, 330}, bark);
  c.Line(572, 340, 470, 200, 16, bark);
  c.Line(575, 335, 640, 180, 18, bark);
  c.Line(520, 270, 430, 250, 9, bark);
  c.Line(500, 240, 520, 130, 10, bark);
  c.Line(610, 250, 600, 120, 9, bark);
  Blossoms(c, 470, 190, 80, 260, 3);
  Blossoms(c, 600, 150, 90, 260, 4);
  Blossoms(c, 430, 250, 50, 120, 5);
  Blossoms(c, 525, 120, 60, 160, 6);
  WriteCanvas(folder / "title_bg.zel", c, false);
}

void Classroom(const std::filesystem::path& folder) {
  Canvas c(640, 480);
  // The wall, warm under the low sun.
  c.Fill([](float x, float y) {
    return Mix(Gradient({{0.0f, Hex(0x7A5A4E)}, {1.0f, Hex(0xC49474)}}, y / 360), Hex(0xE0A070), 0.25f * (1 - x / 640));
  });
  // The window: the dusk sky, the sun going down behind the town.
  constexpr float kWinLeft = 24, kWinTop = 50, kWinRight = 330, kWinBottom = 290;
  c.Shape(kWinLeft, kWinTop, kWinRight, kWinBottom, [](float, float) { return true; }, [](float, float y) {
    return Gradient({{0.0f, Hex(0x41467E)}, {0.45f, Hex(0xB86A78)}, {0.8f, Hex(0xF59A52)}, {1.0f, Hex(0xFFD27A)}},
                    (y - kWinTop) / (kWinBottom - kWinTop));
  });
  c.Glow(200, 270, 90, Hex(0xFFF0B0), 0.9f);
  c.Ellipse(200, 272, 22, 22, Hex(0xFFF4D0));
  Dice town(7);
  for (float x = kWinLeft; x < kWinRight;) {
    const float w = town.Between(18, 40), h = town.Between(14, 46);
    c.Rect(x, kWinBottom - h, std::min(x + w, kWinRight), kWinBottom, Hex(0x3C2C48));
    x += w;
  }
  // Clouds lit from below.
  for (const auto& [x, y, r] : {std::tuple{80.0f, 110.0f, 40.0f}, {130.0f, 105.0f, 30.0f}, {260.0f, 150.0f, 36.0f}, {300.0f, 160.0f, 26.0f}}) {
    c.Ellipse(x, y, r * 1.6f, r * 0.45f, Hex(0xE89A8A), 0.7f);
    c.Ellipse(x, y + 4, r * 1.4f, r * 0.3f, Hex(0xFFC890), 0.5f);
  }
  // The frames of the window: the sill, the sash bars.
  const Colour frame = Hex(0xD8D0C4);
  for (const float x : {kWinLeft, 126.0f, 228.0f, kWinRight - 6}) c.Rect(x, kWinTop, x + 6, kWinBottom, frame);
  c.Rect(kWinLeft, kWinTop, kWinRight, kWinTop + 6, frame);
  c.Rect(kWinLeft, 168, kWinRight, 173, frame);
  c.Rect(kWinLeft - 8, kWinBottom, kWinRight + 8, kWinBottom + 10, Hex(0xB8AEA0));
  // A curtain at the side.
  c.Shape(kWinRight + 2, 40, kWinRight + 44, 320, [](float x, float y) { return x < 378 - 6 * std::sin(y / 14); },
          [](float x, float) { return Mix(Hex(0xE8DCC0), Hex(0xB8A888), 0.5f + 0.5f * std::sin(x / 4)); });
  // The blackboard with chalk marks.
  c.RoundRect(392, 84, 628, 262, 4, Hex(0x6B4A2E));
  c.Rect(400, 92, 620, 252, Hex(0x2E4A3A));
  c.Glow(430, 120, 140, Hex(0x5A7A6A), 0.25f);
  const Colour chalk = Hex(0xECECE0);
  c.Line(420, 120, 470, 118, 2, chalk, 0.8f);
  c.Line(420, 140, 520, 139, 2, chalk, 0.8f);
  c.Line(420, 160, 500, 160, 2, chalk, 0.7f);
  for (int i = 0; i < 24; ++i) {
    const float a = static_cast<float>(i) * kPi / 12, b = static_cast<float>(i + 1) * kPi / 12;
    c.Line(560 + 30 * std::cos(a), 170 + 30 * std::sin(a), 560 + 30 * std::cos(b), 170 + 30 * std::sin(b), 2, chalk, 0.7f);
  }
  c.Rect(400, 252, 620, 258, Hex(0x8A6A4A));
  // The floor: boards in the evening light.
  c.Shape(0, 330, 640, 480, [](float, float) { return true; }, [](float x, float y) {
    const float board = std::fmod(y - 330, 22.0f) < 1.5f ? 0.7f : 1.0f;
    const Colour wood = Mix(Hex(0x6A4026), Hex(0x9A6238), (y - 330) / 150);
    return Mix(Hex(0x000000), wood, board * (0.85f + 0.15f * std::sin(x / 37 + y / 11)));
  });
  c.Rect(0, 326, 640, 334, Hex(0x4A3222));
  // The sunlight falling through the window onto the wall and the floor.
  c.Polygon({24, 290, 330, 290, 520, 480, 120, 480}, Hex(0xFFB060), 0.18f);
  c.Polygon({330, 60, 380, 60, 600, 250, 560, 330}, Hex(0xFFC070), 0.08f);
  // Desks and chairs.
  for (const float x : {60.0f, 250.0f, 440.0f}) {
    const Colour top = Hex(0xB88A5A), steel = Hex(0x5A5048);
    c.Rect(x + 20, 392, x + 26, 470, steel);
    c.Rect(x + 124, 392, x + 130, 470, steel);
    c.RoundRect(x, 376, x + 150, 394, 3, top);
    c.Rect(x, 392, x + 150, 398, Hex(0x7A5A3A));
    c.Rect(x + 40, 420, x + 110, 426, Hex(0x6A5A50));
  }
  WriteCanvas(folder / "classroom.zel", c, false);
}

void Riverside(const std::filesystem::path& folder) {
  Canvas c(640, 480);
  c.Fill([](float, float y) {
    return Gradient({{0.0f, Hex(0x060A24)}, {0.6f, Hex(0x18235A)}, {1.0f, Hex(0x3A3C72)}}, y / 250);
  });
  Stars(c, 23, 160, 230);
  // The moon and its halo.
  c.Glow(480, 90, 120, Hex(0xA8B8FF), 0.35f);
  c.Ellipse(480, 90, 30, 30, Hex(0xFFF6D8));
  c.Ellipse(470, 84, 6, 5, Hex(0xE8DEC0), 0.6f);
  c.Ellipse(490, 100, 4, 4, Hex(0xE8DEC0), 0.6f);
  // The town across the river, a few windows still lit.
  Dice town(41);
  for (float x = 0; x < 640;) {
    const float w = town.Between(16, 44), h = town.Between(10, 40);
    c.Rect(x, 250 - h, x + w, 252, Hex(0x121630));
    for (float wy = 254 - h; wy < 246; wy += 7)
      for (float wx = x + 3; wx < x + w - 3; wx += 6)
        if (town.Next() < 0.18f) c.Rect(wx, wy, wx + 2, wy + 3, Hex(0xFFD88A), 0.9f);
    x += w;
  }
  // The bridge: a dark arch with lamps.
  c.Rect(0, 200, 640, 208, Hex(0x0E1128));
  for (const float x : {90.0f, 250.0f, 410.0f, 570.0f}) {
    c.Shape(x - 70, 206, x + 70, 252, [x](float px, float py) { return py < 250 - 40 * std::sqrt(std::max(0.0f, 1 - (px - x) * (px - x) / 4900)); },
            Hex(0x0E1128));
    c.Glow(x, 194, 14, Hex(0xFFE0A0), 0.8f);
    c.Rect(x - 1, 194, x + 1, 200, Hex(0x20243C));
  }
  // The river: dark water with ripples and the moon's path on it.
  c.Shape(0, 252, 640, 380, [](float, float) { return true; }, [](float x, float y) {
    const Colour water = Gradient({{0.0f, Hex(0x24305E)}, {1.0f, Hex(0x0A1230)}}, (y - 252) / 128);
    const float ripple = std::sin(x / 9 + y * 1.7f) * std::sin(y / 3.1f);
    return Mix(water, Hex(0x5A6AA8), ripple > 0.8f ? 0.5f : 0.0f);
  });
  Dice shine(5);
  for (float y = 256; y < 376; y += 5) {
    const float spread = 8 + (y - 256) * 0.35f, x = 480 + shine.Between(-spread, spread) * 0.6f, w = shine.Between(6, 18);
    c.Line(x - w, y, x + w, y, 2, Hex(0xFFF0C0), 0.8f - (y - 256) / 200);
  }
  // The near bank: grass, a path along it, blades against the water.
  Hills(c, [](float x) { return 372 + 6 * std::sin(x / 40) + 4 * std::sin(x / 13); }, Hex(0x1C3A2A), Hex(0x0A1810));
  c.Shape(0, 420, 640, 480, [](float x, float y) { return y > 432 + 10 * std::sin(x / 120); }, Hex(0x3A3A44), 0.7f);
  Dice grass(9);
  for (int i = 0; i < 220; ++i) {
    const float x = grass.Between(0, 640), y = grass.Between(372, 420), h = grass.Between(6, 16);
    c.Line(x, y + 6, x + grass.Between(-4, 4), y + 6 - h, 1.5f, Hex(0x2E5A3A), 0.8f);
  }
  WriteCanvas(folder / "riverside.zel", c, false);
}

// A translucent navy plate with a light edge, its mask the plate's coverage: the message window
// and the note a link opens.
void WindowPlate(const std::filesystem::path& file, std::int32_t width, std::int32_t height, float radius) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas c(width, height);
  c.RoundRect(0, 0, w, h, radius, Hex(0xD8E0FF), 0.9f);
  c.Shape(3, 3, w - 3, h - 3, [=](float x, float y) { return Canvas::InRoundRect(x, y, 3, 3, w - 3, h - 3, radius - 3); },
          [=](float, float y) { return Gradient({{0.0f, Hex(0x202A58)}, {1.0f, Hex(0x0C1230)}}, y / h); });
  c.Fade(0.85f);
  WriteCanvas(file, c, true);
}

// A pill-shaped button plate, normal and lit: `lit` glows pink with a white edge.
Canvas Plate(std::int32_t width, std::int32_t height, bool lit) {
  Canvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height), r = h / 2;
  c.RoundRect(0, 0, w, h, r, lit ? Hex(0xFFFFFF) : Hex(0xE8D8A8), lit ? 1.0f : 0.85f);
  c.Shape(2, 2, w - 2, h - 2, [=](float x, float y) { return Canvas::InRoundRect(x, y, 2, 2, w - 2, h - 2, r - 2); },
          [=](float, float y) {
            return lit ? Gradient({{0.0f, Hex(0xF6B8CC)}, {1.0f, Hex(0xC0506E)}}, y / h)
                       : Gradient({{0.0f, Hex(0x2C3468)}, {1.0f, Hex(0x141A3C)}}, y / h);
          });
  if (lit) c.Shape(6, 3, w - 6, h / 2, [=](float x, float y) { return Canvas::InRoundRect(x, y, 6, 3, w - 6, h / 2, r / 2); },
                   Hex(0xFFFFFF), 0.25f);
  if (!lit) c.Fade(0.8f);
  return c;
}

void Buttons(const std::filesystem::path& folder) {
  struct Kind {
    const char* name;
    std::int32_t width, height;
  };
  for (const Kind& kind : {Kind{"btn", 220, 44}, Kind{"btn_small", 96, 30}, Kind{"btn_sys", 72, 24}, Kind{"slot", 440, 64}}) {
    WriteCanvas(folder / (std::string(kind.name) + ".zel"), Plate(kind.width, kind.height, false), true);
    WriteCanvas(folder / (std::string(kind.name) + "_on.zel"), Plate(kind.width, kind.height, true), true);
  }
}

// A full-screen veil for the save, load, backlog and settings screens.
void Panel(const std::filesystem::path& folder) {
  Canvas c(640, 480);
  c.Fill([](float x, float y) { return Mix(Hex(0x10143A), Hex(0x3A1C44), (x + y) / 1120); });
  c.Fade(0.88f);
  c.RoundRect(20, 20, 620, 460, 18, Hex(0xE8D8A8), 0.5f);
  c.Shape(22, 22, 618, 458, [](float x, float y) { return Canvas::InRoundRect(x, y, 22, 22, 618, 458, 16); }, Hex(0x0C1030), 0.6f);
  WriteCanvas(folder / "panel.zel", c, true);
}

// A falling petal and a firefly, each with a soft mask.
void Particles(const std::filesystem::path& folder) {
  Canvas petal(14, 12);
  petal.Shape(0, 0, 14, 12, [](float x, float y) {
    const float dx = (x - 7) / 6.5f, dy = (y - 6) / 4.5f;
    return dx * dx + dy * dy <= 1 && !(x > 11.5f && std::abs(y - 6) < 1.2f);
  }, [](float x, float) { return Mix(Hex(0xFFD8E4), Hex(0xF08AAA), x / 14); });
  WriteCanvas(folder / "petal.zel", petal, true);
  Canvas firefly(22, 22);
  firefly.Glow(11, 11, 11, Hex(0xD8FF70), 0.9f);
  firefly.Glow(11, 11, 5, Hex(0xF4FFB0), 1.0f);
  firefly.Ellipse(11, 11, 2, 2, Hex(0xFFFFE8));
  WriteCanvas(folder / "firefly.zel", firefly, true);
}

// The settings sliders: a track of two cells (plain, filled), a thumb of three (normal, hover,
// pressed) and buttons of six (minus then plus, each normal, hover, pressed).
void Sliders(const std::filesystem::path& folder) {
  std::vector<Canvas> track;
  for (const std::uint32_t fill : {0x2A3058u, 0xE890B0u}) {
    Canvas cell(240, 12);
    cell.Rect(0, 0, 240, 12, Hex(0x0C1030));
    cell.Rect(0, 3, 240, 9, Hex(fill));
    track.push_back(cell);
  }
  WriteCells(folder / "sl_track.zel", track, false);
  std::vector<Canvas> thumb;
  for (const std::uint32_t face : {0xF0E8D8u, 0xFFF4C0u, 0xF6B8CCu}) {
    Canvas cell(16, 24);
    cell.Rect(0, 0, 16, 24, Hex(0x0C1030));
    cell.RoundRect(1, 1, 15, 23, 6, Hex(face));
    thumb.push_back(cell);
  }
  WriteCells(folder / "sl_thumb.zel", thumb, false);
  std::vector<Canvas> buttons;
  for (int sign = 0; sign < 2; ++sign)
    for (const std::uint32_t face : {0x2C3468u, 0x5A4A8Au, 0xC0506Eu}) {
      Canvas cell(20, 20);
      cell.Rect(0, 0, 20, 20, Hex(0x0C1030));
      cell.Ellipse(10, 10, 9, 9, Hex(face));
      cell.Line(6, 10, 14, 10, 2, Hex(0xFFFFFF));
      if (sign) cell.Line(10, 6, 10, 14, 2, Hex(0xFFFFFF));
      buttons.push_back(cell);
    }
  WriteCells(folder / "sl_buttons.zel", buttons, false);
}

}  // namespace

void WriteShowcaseFiles(const std::filesystem::path& folder) {
  TitleBackground(folder);
  Classroom(folder);
  Riverside(folder);
  WindowPlate(folder / "window.zel", 608, 148, 16);
  WindowPlate(folder / "note.zel", 360, 64, 12);
  Buttons(folder);
  Panel(folder);
  Particles(folder);
  Sliders(folder);
  WriteCharacterFiles(folder);
  WriteShowcaseSounds(folder);
}

}  // namespace kest::demo
