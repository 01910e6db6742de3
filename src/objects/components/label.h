#pragma once
// TKestLabel (a caption): lines of text in one font, colour and style, laid out once whenever
// something that shapes them changes, then drawn from two surfaces, a colour surface and its
// 8-bit coverage.
//
// Layout: each character's advance is its glyph's mask width + offset x + extra advance; a line
// is as wide as its advances; TextWidth is the widest line and TextHeight is (PR_FONTHEIGHT +
// PR_LINESPACE) x lines. Width and Height are the text size scaled by PR_ZOOMX and PR_ZOOMY in
// 256ths. Lines are aligned left, centred or right within TextWidth; every line that drew
// something keeps the rectangle it touched (LineRects).
//
// Drawing (nothing, not even the children, without lines or at PR_ALPHA 0): turned labels are a
// rotated masked draw about the anchor; unzoomed ones put the font colour through the coverage
// of each line rectangle; zoomed ones stretch the colour surface through the coverage (added
// above PR_ALPHA 255). No PR_COLOR background is drawn.
//
// Caps: the surfaces are at most kMaxLabelSide on each side (text beyond is neither measured nor
// drawn); sizes are computed in 64 bits and clamped; a label whose text size is 0 or less (a
// negative PR_LINESPACE) has no surfaces and draws nothing.
//
// A ".kmt" PR_SOURCE plays a motion file on the label (any other name only stops the old one);
// PR_REPEAT switched on restarts a finished motion; at its end the label goes with
// PR_AUTOSCRAP or raises PR_ONPLAYEND.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.h"
#include "render/dibx.h"

namespace kest {

class TFontPixelManager;

inline constexpr std::int32_t kMaxLabelSide = 4096;

// The glyph cache the scene's text uses, or the fake glyphs when the scene has none (a tool or
// a test that connected none).
TFontPixelManager& SceneGlyphs(TKestBaseList& list);

class TKestLabel : public TKestControl {
 public:
  explicit TKestLabel(TKestBaseList& owner);
  ~TKestLabel() override;

  const std::vector<std::string>& Lines() const { return lines_; }
  std::int32_t TextWidth() const { return text_width_; }
  std::int32_t TextHeight() const { return text_height_; }
  const std::vector<Rect>& LineRects() const { return line_rects_; }
  const TDIBX& ColorSurface() const { return color_; }
  const TDIBX& CoverageSurface() const { return coverage_; }
  // Lays the text out again (after the display's surfaces were made anew).
  void RestoreSurfaces() { Layout(); }

  std::int32_t ZoomXValue() const override { return zoom_[0]; }
  std::int32_t ZoomYValue() const override { return zoom_[1]; }
  bool FlipHValue() const override { return flip_[0]; }
  bool FlipVValue() const override { return flip_[1]; }
  bool MotionRepeats() const override { return repeat_; }
  // Turned: the bounding box of the turned text about the anchor.
  Rect GetScreenRect() const override;
  TKestControl* HitTest(std::int64_t x, std::int64_t y, MouseModes modes) override;
  void Paint(TCustomDIBX& target) override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  void SetText(const std::string& text);
  std::string JoinedText() const;
  void SetSource(const std::string& source);
  void Layout();
  void ResizeToText();
  bool Rotated() const { return (angle_ & 0xFF) != 0; }
  RotateZoom Rotation() const;

  std::vector<std::string> lines_;
  std::string font_name_;
  std::int32_t font_height_ = 12;
  std::int32_t line_space_ = 0;
  std::uint8_t style_ = 0;
  std::int32_t alpha_ = 255;
  std::int32_t font_color_ = 0;
  std::uint8_t halign_ = 0;
  bool antialias_ = false;
  std::array<bool, 2> flip_{false, false};
  std::int32_t angle_ = 0;
  std::array<std::int32_t, 2> zoom_{256, 256};
  std::int32_t text_width_ = 0, text_height_ = 0;
  std::string source_;
  bool repeat_ = false;
  TDIBX color_;
  TDIBX coverage_{0, 0, 8};
  std::vector<Rect> line_rects_;
};

}  // namespace kest
