// The showcase's two characters as layered pictures: each frame is one expression, a stack of
// two layers: the body (hair, face, uniform) whose mask is the figure's outline and becomes the
// frame's mask, and the face (eyes, brows, mouth) blended through its own mask. Every frame after
// the first shares the first frame's body through the tile table instead of storing it again.

#include <cmath>

#include "canvas.h"
#include "demo_files.h"
#include "images/zelk_fixture.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

constexpr float kPi = 3.14159265f;

struct Look {
  const char* file;
  Colour hair, hair_shade, skin, skin_shade, iris, cloth, cloth_shade;
  bool long_hair;  // the girl: long hair and a sailor collar; the boy: short spiky hair and a high collar
};

// The centres of the head and the eyes.
constexpr float kHeadX = 110, kHeadY = 112, kEyeY = 122, kLeftEye = 88, kRightEye = 132, kMouthY = 152;

Canvas Body(const Look& look) {
  Canvas c(kCharacterWidth, kCharacterHeight);
  const auto hair = [&](float, float y) { return Mix(look.hair, look.hair_shade, (y - 40) / 300); };
  // Hair behind the head.
  if (look.long_hair)
    c.Shape(28, 20, 192, 340, [](float x, float y) {
      return Canvas::InEllipse(x, y, 110, 118, 82, 94) || Canvas::InRoundRect(x, y, 30, 110, 190, 336, 34);
    }, hair);
  else
    c.Ellipse(kHeadX, 104, 66, 72, look.hair);
  // The neck and the shoulders in the uniform.
  c.Shape(94, 160, 126, 222, [](float, float) { return true; }, [&](float, float y) { return Mix(look.skin_shade, look.skin, (y - 160) / 60); });
  c.Shape(14, 212, 206, 400, [](float x, float y) {
    return Canvas::InPolygon(x, y, {64, 220, 156, 220, 200, 400, 20, 400}) || Canvas::InEllipse(x, y, 68, 246, 40, 30) ||
           Canvas::InEllipse(x, y, 152, 246, 40, 30);
  }, [&](float x, float y) { return Mix(look.cloth, look.cloth_shade, std::abs(x - 110) / 100 + (y - 220) / 600); });
  if (look.long_hair) {
    // The sailor collar's white lines, the open neck and the red ribbon.
    c.Polygon({84, 216, 136, 216, 110, 262}, look.skin);
    c.Line(66, 228, 110, 296, 4, Hex(0xF4F4FF));
    c.Line(154, 228, 110, 296, 4, Hex(0xF4F4FF));
    const Colour ribbon = Hex(0xD63A4E);
    c.Polygon({110, 292, 82, 278, 84, 308}, ribbon);
    c.Polygon({110, 292, 138, 278, 136, 308}, ribbon);
    c.Polygon({106, 294, 96, 334, 110, 324}, ribbon);
    c.Polygon({114, 294, 124, 334, 110, 324}, ribbon);
    c.Ellipse(110, 292, 7, 7, Hex(0xA82838));
  } else {
    // A high collar with a white edge and brass buttons down the front.
    c.RoundRect(86, 200, 134, 228, 4, look.cloth_shade);
    c.Line(88, 204, 132, 204, 2, Hex(0xE8E8F0));
    c.Line(110, 228, 110, 400, 2, Hex(0x0A0C14));
    for (const float y : {252.0f, 292.0f, 332.0f, 372.0f}) {
      c.Ellipse(118, y, 5, 5, Hex(0xD8B050));
      c.Ellipse(117, y - 1, 2, 2, Hex(0xFFF0B0));
    }
  }
  // The ears and the face, a little shaded towards the chin and the edges.
  c.Ellipse(57, 120, 8, 13, look.skin_shade);
  c.Ellipse(163, 120, 8, 13, look.skin_shade);
  c.Shape(54, 48, 166, 178, [](float x, float y) { return Canvas::InEllipse(x, y, kHeadX, kHeadY, 54, 62); },
          [&](float x, float y) {
            const float dx = (x - kHeadX) / 54, dy = (y - kHeadY) / 62;
            return Mix(look.skin, look.skin_shade, std::max(0.0f, dx * dx + dy * dy - 0.55f) * 1.6f);
          });
  // The fringe: locks hanging over the forehead, and the hair framing the cheeks.
  if (look.long_hair) {
    c.Shape(40, 30, 180, 130, [](float x, float y) {
      return Canvas::InEllipse(x, y, 110, 100, 66, 66) && y < 90 + 18 * std::abs(std::sin((x - 44) * kPi / 26));
    }, hair);
    c.Shape(44, 96, 70, 250, [](float x, float y) { return Canvas::InRoundRect(x, y, 46, 96, 68, 248, 10) && x < 68 - (y - 96) / 20; }, hair);
    c.Shape(150, 96, 176, 250, [](float x, float y) { return Canvas::InRoundRect(x, y, 152, 96, 174, 248, 10) && x > 152 + (y - 96) / 20; }, hair);
  } else {
    c.Shape(40, 26, 180, 140, [](float x, float y) {
      const float tooth = std::abs(std::fmod(x - 40, 22.0f) - 11) / 11;  // 1 at a notch, 0 at a tip
      return Canvas::InEllipse(x, y, 110, 98, 68, 68) && y < 100 - 20 * tooth && (y < 116 || x < 60 || x > 160);
    }, hair);
  }
  // A sheen on the hair.
  for (int i = 0; i < 12; ++i) {
    const float a = kPi * (1.15f + 0.06f * static_cast<float>(i)), b = a + 0.06f * kPi;
    c.Line(kHeadX + 50 * std::cos(a), 88 + 40 * std::sin(a), kHeadX + 50 * std::cos(b), 88 + 40 * std::sin(b), 3,
           Hex(0xFFFFFF), 0.22f);
  }
  return c;
}

// An arc through three points, drawn as short strokes.
void Arc(Canvas& c, float x0, float y0, float xm, float ym, float x1, float y1, float width, Colour colour) {
  float px = x0, py = y0;
  for (int i = 1; i <= 12; ++i) {
    const float t = static_cast<float>(i) / 12;
    const float x = (1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * (2 * xm - (x0 + x1) / 2) + t * t * x1;
    const float y = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * (2 * ym - (y0 + y1) / 2) + t * t * y1;
    c.Line(px, py, x, y, width, colour);
    px = x, py = y;
  }
}

void OpenEye(Canvas& c, const Look& look, float cx, float size, bool left) {
  const float rx = 10 * size, ry = (look.long_hair ? 12.0f : 10.0f) * size;
  c.Ellipse(cx, kEyeY, rx, ry, Hex(0xFFFFFF));
  c.Shape(cx - rx, kEyeY - ry, cx + rx, kEyeY + ry, [=](float x, float y) { return Canvas::InEllipse(x, y, cx + 1, kEyeY + 2, 7 * size, 9 * size); },
          [&](float, float y) { return Mix(look.iris, Hex(0xFFFFFF), std::max(0.0f, (y - kEyeY) / 18)); });
  c.Ellipse(cx + 1, kEyeY + 2, 3.5f * size, 5 * size, Hex(0x1A1020));
  c.Ellipse(cx - 3, kEyeY - 3, 2.5f, 2.5f, Hex(0xFFFFFF));
  // The upper lashes, thicker at the outer corner.
  const float outer = left ? cx - rx - 2 : cx + rx + 2, inner = left ? cx + rx : cx - rx;
  c.Line(outer, kEyeY - ry * 0.55f, inner, kEyeY - ry * 0.9f, 3.5f, Hex(0x2A1820));
}

void Brows(Canvas& c, const Look& look, float lift) {
  const float width = look.long_hair ? 2.5f : 3.5f;
  c.Line(76, 100 - lift, 98, 97 - lift, width, look.hair_shade);
  c.Line(122, 97 - lift, 144, 100 - lift, width, look.hair_shade);
}

Canvas Face(const Look& look, Expression expression) {
  Canvas c(kCharacterWidth, kCharacterHeight);
  const Colour lip = Hex(0xB05A58), lash = Hex(0x2A1820);
  switch (expression) {
    case Expression::Normal:
      OpenEye(c, look, kLeftEye, 1, true);
      OpenEye(c, look, kRightEye, 1, false);
      Brows(c, look, 0);
      Arc(c, 103, kMouthY - 1, 110, kMouthY + 2, 117, kMouthY - 1, 2, lip);
      break;
    case Expression::Smile:
      Arc(c, kLeftEye - 10, kEyeY + 2, kLeftEye, kEyeY - 6, kLeftEye + 10, kEyeY + 2, 3.5f, lash);
      Arc(c, kRightEye - 10, kEyeY + 2, kRightEye, kEyeY - 6, kRightEye + 10, kEyeY + 2, 3.5f, lash);
      Brows(c, look, 2);
      c.Shape(100, kMouthY - 4, 120, kMouthY + 8, [](float x, float y) { return y > kMouthY - 2 && Canvas::InEllipse(x, y, 110, kMouthY - 2, 9, 9); },
              Hex(0xA8404E));
      c.Ellipse(110, kMouthY + 4, 5, 2.5f, Hex(0xF08A94));
      c.Ellipse(80, kEyeY + 18, 11, 4, Hex(0xFF8890), 0.4f);
      c.Ellipse(140, kEyeY + 18, 11, 4, Hex(0xFF8890), 0.4f);
      break;
    case Expression::Surprised:
      OpenEye(c, look, kLeftEye, 1.15f, true);
      OpenEye(c, look, kRightEye, 1.15f, false);
      Brows(c, look, 6);
      c.Ellipse(110, kMouthY + 2, 5, 6.5f, Hex(0x8A3440));
      c.Ellipse(80, kEyeY + 18, 10, 4, Hex(0xFF8890), 0.3f);
      c.Ellipse(140, kEyeY + 18, 10, 4, Hex(0xFF8890), 0.3f);
      break;
    case Expression::Closed:
      Arc(c, kLeftEye - 10, kEyeY - 1, kLeftEye, kEyeY + 4, kLeftEye + 10, kEyeY - 1, 3, lash);
      Arc(c, kRightEye - 10, kEyeY - 1, kRightEye, kEyeY + 4, kRightEye + 10, kEyeY - 1, 3, lash);
      Brows(c, look, 0);
      Arc(c, 103, kMouthY - 1, 110, kMouthY + 2, 117, kMouthY - 1, 2, lip);
      break;
  }
  return c;
}

void WriteCharacter(const std::filesystem::path& folder, const Look& look) {
  const Canvas body = Body(look);
  ZelkFileSpec file;
  file.compression = ZelkCompression::Zlib;
  file.tile_width = kCharacterTile;
  file.tile_height = kCharacterTile;
  const std::size_t tiles =
      static_cast<std::size_t>(kCharacterWidth / kCharacterTile) * static_cast<std::size_t>(kCharacterHeight / kCharacterTile);
  for (int e = 0; e < kExpressionCount; ++e) {
    ZelkFrameSpec frame;
    frame.name = "Expression" + std::to_string(e);
    frame.width = kCharacterWidth;
    frame.height = kCharacterHeight;
    frame.bit_count = 24;
    frame.delay = 1000;
    ZelkLayerSpec body_layer;
    body_layer.name = "Body";
    body_layer.use_mask = true;
    body_layer.picture = body.Picture();
    body_layer.mask = body.Mask();
    if (e > 0) {  // the first frame's body, tile for tile
      body_layer.picture_tiles.assign(tiles, ZelkTileEntry{0, 0});
      body_layer.mask_tiles.assign(tiles, ZelkTileEntry{0, 0});
    }
    const Canvas face = Face(look, static_cast<Expression>(e));
    ZelkLayerSpec face_layer;
    face_layer.name = "Face";
    face_layer.use_mask = true;
    face_layer.picture = face.Picture();
    face_layer.mask = face.Mask();
    frame.layers = {body_layer, face_layer};
    file.frames.push_back(std::move(frame));
  }
  WriteFileAtomically((folder / look.file).string(), WriteZelkFile(file));
}

}  // namespace

void WriteCharacterFiles(const std::filesystem::path& folder) {
  WriteCharacter(folder, {"misaki.zel", Hex(0x5A3430), Hex(0x2E1A1E), Hex(0xFCE6D6), Hex(0xEEC4B0), Hex(0x7A4A8A),
                          Hex(0x2A3460), Hex(0x161C3A), true});
  WriteCharacter(folder, {"haruto.zel", Hex(0x2E3040), Hex(0x14161E), Hex(0xF8E0CC), Hex(0xE4BCA4), Hex(0x3A5A80),
                          Hex(0x2A2E3C), Hex(0x12141C), false});
}

}  // namespace kest::demo
