/*
 * Wraps a 64 by 64 TDIBX so that each overridden draw first appends one text line to calls, naming
 * the operation, its alpha, level or combined value, its flip and its key flag, and then forwards
 * its arguments unchanged to the matching TDIBX method. The rotate, stretch and colour-mask draws
 * also keep the arguments of their latest call in public fields. A test can therefore check both
 * the resulting pixels and the order of draw operations an object chose. Nothing in the class
 * clears calls or the fields, so entries pile up across draws until a test resets them.
 */
#pragma once
// A surface for drawing tests that records which operation each draw used, and with what, then
// draws as a memory surface does.

#include <string>
#include <vector>

#include "render/dibx.h"

namespace kest::testing {

// A surface that records which operation each draw used, and with what.
class RecordingDIBX : public TDIBX {
 public:
  RecordingDIBX() : TDIBX(64, 64, 32) {}
  // One entry per overridden draw, in call order, in the form built by Note, for example
  // "DrawAlpha 128 h keyed".
  std::vector<std::string> calls;

  void Draw(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, Flip flip, Keyed key) override {
    // Draw takes no alpha, so it records 255 in the value slot, as DrawMask and TileFill do.
    Note("Draw", flip, 255, key == Keyed::Yes);
    TDIBX::Draw(x, y, s, src, flip, key);
  }
  void DrawAlpha(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, int alpha, Flip flip, Keyed key) override {
    Note("DrawAlpha", flip, alpha, key == Keyed::Yes);
    TDIBX::DrawAlpha(x, y, s, src, alpha, flip, key);
  }
  void DrawAdd(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, int level, Flip flip) override {
    // DrawAdd has no key parameter, so its entry never ends in keyed; the mask variants are
    // likewise never keyed.
    Note("DrawAdd", flip, level, false);
    TDIBX::DrawAdd(x, y, s, src, level, flip);
  }
  void DrawMask(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, TCustomDIBX& m, Flip flip) override {
    Note("DrawMask", flip, 255, false);
    TDIBX::DrawMask(x, y, s, src, m, flip);
  }
  void DrawMaskAlpha(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, TCustomDIBX& m, int alpha,
                     Flip flip) override {
    Note("DrawMaskAlpha", flip, alpha, false);
    TDIBX::DrawMaskAlpha(x, y, s, src, m, alpha, flip);
  }
  void DrawMaskAdd(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, TCustomDIBX& m, int level,
                   Flip flip) override {
    Note("DrawMaskAdd", flip, level, false);
    TDIBX::DrawMaskAdd(x, y, s, src, m, level, flip);
  }
  void DrawColorMask(std::int32_t x, std::int32_t y, TCustomDIBX& m, const Rect& src, std::uint32_t colour, int alpha,
                     Flip flip) override {
    Note("DrawColorMask", flip, alpha, false);
    // Shifts src so its top-left corner lands at the draw point: a source at left 2, top 3 drawn
    // at (10, 10) moves by (8, 7).
    color_mask_rects.push_back(Offset(src, x - src.left, y - src.top));
    last_colour = colour;
    TDIBX::DrawColorMask(x, y, m, src, colour, alpha, flip);
  }
  void DrawRotate(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, const RotateZoom& r, int combined,
                  Flip flip, Keyed key) override {
    // The rotate draws record their combined value where the other draws record alpha or level.
    Note("DrawRotate", flip, combined, key == Keyed::Yes);
    // Only the latest rotation is kept; each rotate or rotate-mask call overwrites the previous
    // one.
    last_rotate = r;
    TDIBX::DrawRotate(x, y, s, src, r, combined, flip, key);
  }
  void DrawRotateMask(std::int32_t x, std::int32_t y, TCustomDIBX& s, const Rect& src, TCustomDIBX& m,
                      const RotateZoom& r, int combined, Flip flip) override {
    Note("DrawRotateMask", flip, combined, false);
    last_rotate = r;
    TDIBX::DrawRotateMask(x, y, s, src, m, r, combined, flip);
  }
  void StretchDraw(const Rect& dst, TCustomDIBX& s, const Rect& src, int alpha, Flip flip, Keyed key) override {
    Note("StretchDraw", flip, alpha, key == Keyed::Yes);
    // All four stretch draws share last_dst, so it holds the destination of whichever ran last.
    last_dst = dst;
    TDIBX::StretchDraw(dst, s, src, alpha, flip, key);
  }
  void StretchDrawMask(const Rect& dst, TCustomDIBX& s, const Rect& src, TCustomDIBX& m, int alpha, Flip flip) override {
    Note("StretchDrawMask", flip, alpha, false);
    last_dst = dst;
    TDIBX::StretchDrawMask(dst, s, src, m, alpha, flip);
  }
  void StretchDrawAdd(const Rect& dst, TCustomDIBX& s, const Rect& src, int level, Flip flip, Keyed key) override {
    Note("StretchDrawAdd", flip, level, key == Keyed::Yes);
    last_dst = dst;
    TDIBX::StretchDrawAdd(dst, s, src, level, flip, key);
  }
  void StretchDrawMaskAdd(const Rect& dst, TCustomDIBX& s, const Rect& src, TCustomDIBX& m, int level,
                          Flip flip) override {
    Note("StretchDrawMaskAdd", flip, level, false);
    last_dst = dst;
    TDIBX::StretchDrawMaskAdd(dst, s, src, m, level, flip);
  }
  void TileFill(const Rect& dst, TCustomDIBX& s, std::int32_t ox, std::int32_t oy, Flip flip) override {
    Note("TileFill", flip, 255, false);
    TDIBX::TileFill(dst, s, ox, oy, flip);
  }

  // Default-constructed until a rotate draw runs.
  RotateZoom last_rotate;
  Rect last_dst;
  std::vector<Rect> color_mask_rects;  // where each DrawColorMask put its source
  // Stays 0 until a DrawColorMask call, and only the latest colour is kept.
  std::uint32_t last_colour = 0;

 private:
  // Flip::None adds no suffix; otherwise Horizontal gives h, Vertical gives v and any other value
  // gives hv. A vertical keyed Draw is therefore noted as "Draw 255 v keyed".
  void Note(const char* name, Flip flip, int value, bool keyed) {
    std::string call = std::string(name) + " " + std::to_string(value);
    if (flip != Flip::None) call += flip == Flip::Horizontal ? " h" : flip == Flip::Vertical ? " v" : " hv";
    if (keyed) call += " keyed";
    calls.push_back(call);
  }
};

}  // namespace kest::testing
