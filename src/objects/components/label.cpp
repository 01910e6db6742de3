/*
 * Lays a label's text out into a colour surface and a coverage mask, then paints them with zoom,
 * rotation, flips and alpha. Layout measures each line's glyphs from the scene's shared glyph
 * cache, sizes the control through ResizeToText, draws the glyphs and keeps each line's touched
 * rectangle for the unzoomed paint path. Properties that change the glyphs, colour or alignment
 * lay the text out again; those that only move or blend it invalidate before and after the change.
 * A motion-file source is played through the motion methods, and stream fields follow a fixed
 * order behind version checks.
 */
#include "objects/components/label.h"

#include <algorithm>
#include <cmath>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/components/images.h"
#include "objects/components/menu.h"
#include "objects/components/motion.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/text_lines.h"
#include "render/glyphs/font_pixel_manager.h"
#include "render/glyphs/glyph_draw.h"
#include "render/rotate.h"
#include "text/label_list.h"
#include "text/messages.h"

namespace kest {

namespace {

// These are the horizontal alignment codes; any other value, including 0, lays lines out from the
// left.
constexpr std::uint8_t kHaCenter = 1;
constexpr std::uint8_t kHaRight = 2;

std::int32_t ClampSide(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaxLabelSide)); }

}  // namespace

TFontPixelManager& SceneGlyphs(TKestBaseList& list) {
  TFontPixelManager* glyphs = list.Messages().glyphs;
  // The manager named by the scene's messages is used when there is one; otherwise FallbackGlyphs
  // is used.
  return glyphs ? *glyphs : FallbackGlyphs();
}

TKestLabel::TKestLabel(TKestBaseList& owner)
    : TKestControl(owner, LT_LABEL), font_name_(TVxLabelList::DefaultFontName()) {}

TKestLabel::~TKestLabel() = default;

// ---- text and layout

void TKestLabel::SetText(const std::string& text) {
  // Lines end at CR LF, CR or LF; a break at the very end adds no empty line.
  std::vector<std::string> lines = SplitLines(text);
  // Unchanged text skips the layout, but a label with no lines is laid out again even when the new
  // text is empty too.
  if (lines == lines_ && !lines_.empty()) return;
  lines_ = std::move(lines);
  Layout();
}

std::string TKestLabel::JoinedText() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Lines are always joined with CR LF, so text written with LF alone reads back with CR LF, and
    // a trailing break written in is not read back.
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

void TKestLabel::ResizeToText() {
  // Zoom 256 is one to one: a text width of 100 at zoom 512 gives 200, and a negative zoom gives
  // 0.
  const std::int32_t w = std::max(0, Clamp32(std::int64_t{zoom_[0]} * text_width_ / 256));
  const std::int32_t h = std::max(0, Clamp32(std::int64_t{zoom_[1]} * text_height_ / 256));
  if (w == width_ && h == height_) return;
  Invalidate();
  SetBounds(left_, top_, w, h);
}

void TKestLabel::Layout() {
  TFontPixelManager& glyphs = SceneGlyphs(Owner());
  // The cache is shared with the scene's other text: its level is given back afterwards.
  struct LevelScope {
    TFontPixelManager& glyphs;
    int previous;
    ~LevelScope() { glyphs.SetLevel(previous); }
  } level_scope{glyphs, glyphs.Level()};
  glyphs.SetLevel(antialias_ ? 3 : 0);
  // An empty font name falls back to the default font name message.
  const FontRequest font{font_name_.empty() ? Message(TextMessage::DefaultFontName) : font_name_, font_height_, style_};

  // Measure: each line's glyphs and advances, up to the widest surface a label makes (what lies
  // beyond it is neither measured nor drawn).
  struct LineGlyphs {
    std::vector<GlyphRef> glyphs;
    std::vector<std::int32_t> advances;
    std::int64_t width = 0;
  };
  // Each line takes the font height plus the line spacing. A pitch of zero or less measures no
  // line and gives a text height of 0.
  const std::int64_t pitch = std::int64_t{font_height_} + line_space_;
  std::vector<LineGlyphs> measured(lines_.size());
  std::int64_t widest = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Lines that start below the tallest surface are not drawn: skip their glyphs.
    if (pitch <= 0 || static_cast<std::int64_t>(i) * pitch >= kMaxLabelSide) break;
    LineGlyphs& line = measured[i];
    for (const std::uint16_t code : CharacterCodes(lines_[i])) {
      // The glyph that carries a line past kMaxLabelSide is still measured, so a line's width can
      // exceed that limit; text_width_ is clamped below.
      if (line.width >= kMaxLabelSide) break;
      GlyphRef glyph = glyphs.Get(code, font);
      const std::int64_t advance = std::int64_t{glyph->mask.Width()} + glyph->offset_x + glyph->extra_advance;
      line.glyphs.push_back(std::move(glyph));
      line.advances.push_back(Clamp32(advance));
      line.width += advance;
    }
    widest = std::max(widest, line.width);
  }
  text_width_ = ClampSide(widest);
  text_height_ = ClampSide(pitch * static_cast<std::int64_t>(lines_.size()));
  // The control is resized before the surfaces are rebuilt; its size is the text size scaled by
  // zoom.
  ResizeToText();

  line_rects_.clear();
  if (text_width_ > 0 && text_height_ > 0) {
    const int bit_count = Owner().Surface().BitCount();
    // The surfaces are reallocated only when the text size or the scene surface's depth changes,
    // but both are cleared on every layout.
    if (color_.Width() != text_width_ || color_.Height() != text_height_ || color_.BitCount() != bit_count) {
      color_.SetSize(text_width_, text_height_, bit_count);
      coverage_.SetSize(text_width_, text_height_, 8);
    }
    coverage_.Fill(0);
    color_.Fill(0);
    // The font colour is baked into color_ as a pixel of its depth, which is why writing
    // PR_FONTCOLOR lays the text out again.
    const GlyphDecoration decoration{.face = static_cast<std::uint32_t>(color_.ColorToPixel(font_color_))};
    const Rect bounds{0, 0, text_width_, text_height_};
    for (std::size_t i = 0; i < measured.size(); ++i) {
      const LineGlyphs& line = measured[i];
      if (line.glyphs.empty()) continue;
      const std::int64_t lw = std::min<std::int64_t>(line.width, text_width_);
      std::int64_t x = 0;
      // Lines are aligned within the widest line: with a text width of 120 and a line of 80,
      // centring starts at 20 and right alignment starts at 40.
      if (halign_ == kHaCenter) x = (text_width_ - lw) / 2;
      else if (halign_ == kHaRight) x = text_width_ - lw;
      const std::int64_t y = static_cast<std::int64_t>(i) * pitch;
      std::vector<PlacedGlyph> run;
      run.reserve(line.glyphs.size());
      for (std::size_t g = 0; g < line.glyphs.size(); ++g) {
        // Each glyph gets a cell as wide as its advance and as tall as the font, with its top at y
        // = i * pitch.
        run.push_back({line.glyphs[g].get(), MakeRect(x, y, line.advances[g], font_height_), 0});
        x += line.advances[g];
      }
      const Rect touched = Intersect(DrawGlyphRun(color_, &coverage_, run, decoration), bounds);
      // Only the non-empty part each line touched inside the surface is kept; the unzoomed paint
      // path draws these rectangles and nothing else.
      if (!touched.IsEmpty()) line_rects_.push_back(touched);
    }
  }
  Invalidate();
}

// ---- geometry and drawing

RotateZoom TKestLabel::Rotation() const {
  RotateZoom r;
  // The angle counts 256 steps per turn, so only its low byte is used.
  r.angle = angle_ & 0xFF;
  // A flipped axis mirrors the pivot: a width of 100 and an offset of 10 give 89.
  r.pivot_x = flip_[0] ? text_width_ - 1 - offset_x_ : offset_x_;
  r.pivot_y = flip_[1] ? text_height_ - 1 - offset_y_ : offset_y_;
  r.zoom_x = zoom_[0];
  r.zoom_y = zoom_[1];
  return r;
}

Rect TKestLabel::GetScreenRect() const {
  // Unrotated or empty text uses the control's plain rectangle; rotated text uses the bounds of
  // the text surface turned about the screen origin.
  if (!Rotated() || text_width_ <= 0 || text_height_ <= 0) return TKestControl::GetScreenRect();
  return RotatedBounds(Clamp32(GetScreenOriginX()), Clamp32(GetScreenOriginY()), text_width_, text_height_,
                       Rotation());
}

void TKestLabel::Paint(TCustomDIBX& target) {
  // With no lines or an alpha of 0, the base painting is skipped as well.
  if (lines_.empty() || alpha_ == 0) return;
  TKestControl::Paint(target);
}

void TKestLabel::PaintSelf(TCustomDIBX& target) {
  if (text_width_ <= 0 || text_height_ <= 0 || width_ <= 0 || height_ <= 0 || alpha_ <= 0) return;
  // Alpha above 255 selects additive drawing on the zoomed path, so the cap is 511 rather than
  // 255.
  const std::int32_t alpha = std::min(alpha_, 511);
  const Flip flip = FlipOf(flip_[0], flip_[1]);
  const Rect whole{0, 0, text_width_, text_height_};
  if (Rotated()) {
    target.DrawRotateMask(Clamp32(GetScreenOriginX()), Clamp32(GetScreenOriginY()), color_, whole, coverage_,
                          Rotation(), alpha, flip);
  } else if (width_ == text_width_ && height_ == text_height_) {
    // Unzoomed, the text is one colour: only the coverage of the lines is needed.
    const auto colour = static_cast<std::uint32_t>(target.ColorToPixel(font_color_));
    const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
    for (const Rect& r : line_rects_)
      target.DrawColorMask(Clamp32(left + r.left), Clamp32(top + r.top), coverage_, r, colour, alpha);
  } else if (alpha > 255) {
    // Alpha in 256..511 draws additively with alpha - 256, so an alpha of 300 adds at 44.
    target.StretchDrawMaskAdd(GetScreenRect(), color_, whole, coverage_, alpha - 256, flip);
  } else {
    target.StretchDrawMask(GetScreenRect(), color_, whole, coverage_, alpha, flip);
  }
}

TKestControl* TKestLabel::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  if (!GetVisible()) return nullptr;
  const Rect r = GetScreenRect();
  if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) return nullptr;
  // Children are tried from the last to the first, so the topmost child wins. Children are only
  // reached when the point lies inside the label's own rectangle.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (TKestControl* hit = (*it)->HitTest(x, y, modes)) return hit;
  // ignore_mouse_ picks one bit of modes: with 2, the label answers only when bit 2 (value 4) is
  // set, and with 8 or more it never answers.
  if (ignore_mouse_ >= 8 || (modes & (1u << ignore_mouse_)) == 0) return nullptr;
  if (Rotated()) {
    // The point turned back about the anchor must lie on the unturned text.
    const double theta = -(angle_ & 0xFF) * 2.0 * 3.14159265358979323846 / 256.0;
    const double ox = static_cast<double>(GetScreenOriginX()), oy = static_cast<double>(GetScreenOriginY());
    const double dx = static_cast<double>(x) - ox, dy = static_cast<double>(y) - oy;
    const auto px = static_cast<std::int64_t>(std::nearbyint(ox + dx * std::cos(theta) - dy * std::sin(theta)));
    const auto py = static_cast<std::int64_t>(std::nearbyint(oy + dx * std::sin(theta) + dy * std::cos(theta)));
    const Rect plain = TKestControl::GetScreenRect();
    if (px < plain.left || py < plain.top || px >= plain.right || py >= plain.bottom) return nullptr;
  }
  return this;
}

// ---- properties

void TKestLabel::SetSource(const std::string& source) {
  // Writing the same source does nothing, so a playing motion is not restarted.
  if (source == source_) return;
  source_ = source;
  DropMotion();
  // A label plays motion files only; any other name just stops the old motion.
  if (SourceKindOf(source) == SourceKind::Motion) LoadMotion(source);
}

std::optional<PropValue> TKestLabel::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_ZOOMX: return zoom_[0];
    case PR_ZOOMY: return zoom_[1];
    case PR_ALPHA: return alpha_;
    case PR_FONTNAME: return font_name_;
    case PR_FONTHEIGHT: return font_height_;
    case PR_FONTSTYLE: return static_cast<std::int32_t>(style_);
    case PR_LINESPACE: return line_space_;
    case PR_FONTCOLOR: return font_color_;
    case PR_ANTIALIAS: return antialias_;
    case PR_REPEAT: return repeat_;
    case PR_ANGLE: return angle_;
    case PR_TEXT: return JoinedText();
    case PR_HALIGN: return static_cast<std::int32_t>(halign_);
    case PR_FLIPH: return flip_[0];
    case PR_FLIPV: return flip_[1];
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestLabel::WriteProperty(std::uint8_t id, const PropValue& value) {
  // Properties that shape the text lay it out again when they change.
  const auto relayout = [this](auto& field, auto v) {
    if (field == v) return;
    field = v;
    Layout();
  };
  const auto redraw = [this](auto& field, auto v) {
    if (field == v) return;
    // Invalidating before and after covers both the old and the new area, which differ when the
    // angle or a flip moves the rotated bounds.
    Invalidate();
    field = v;
    Invalidate();
  };
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_TEXT: SetText(AsStr(value)); return;
    case PR_FONTNAME: relayout(font_name_, AsStr(value)); return;
    case PR_FONTHEIGHT: relayout(font_height_, AsInt(value)); return;
    case PR_LINESPACE: relayout(line_space_, AsInt(value)); return;
    case PR_FONTSTYLE: relayout(style_, static_cast<std::uint8_t>(AsInt(value))); return;
    case PR_FONTCOLOR: relayout(font_color_, AsInt(value)); return;
    case PR_HALIGN: relayout(halign_, static_cast<std::uint8_t>(AsInt(value))); return;
    case PR_ANTIALIAS: relayout(antialias_, AsBool(value)); return;
    case PR_ALPHA: redraw(alpha_, AsInt(value)); return;
    case PR_ANGLE: redraw(angle_, AsInt(value)); return;
    case PR_FLIPH: redraw(flip_[0], AsBool(value)); return;
    case PR_FLIPV: redraw(flip_[1], AsBool(value)); return;
    case PR_ZOOMX:
    case PR_ZOOMY:
      Invalidate();
      zoom_[id == PR_ZOOMX ? 0 : 1] = AsInt(value);
      ResizeToText();
      Invalidate();
      return;
    case PR_REPEAT:
      repeat_ = AsBool(value);
      // Turning repeat on restarts a motion that has already ended; turning it off leaves a
      // playing motion alone.
      if (repeat_ && GetMotion() && GetMotion()->Ended()) RestartMotion();
      return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

// ---- save stream

void TKestLabel::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.LString(font_name_);
  out.I32(font_height_);
  out.I32(line_space_);
  out.U8(style_);
  out.I32(alpha_);
  out.I32(font_color_);
  out.U8(halign_);
  out.Bool(antialias_);
  out.Bool(flip_[0]);
  out.Bool(flip_[1]);
  out.I32(angle_);
  out.I32(zoom_[0]);
  out.LString(JoinedText());
  // Saves of version 103 or below end after the text.
  if (version <= 103) return;
  out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
  out.LString(source_);
  out.Bool(repeat_);
  out.Bool(AutoScrap());
  out.LString(EventHandler(PR_ONPLAYEND));
  out.Bool(IsPaused());
  out.I32(zoom_[1]);
}

void TKestLabel::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  font_name_ = in.LString();
  font_height_ = in.I32();
  line_space_ = in.I32();
  style_ = in.U8();
  alpha_ = in.I32();
  font_color_ = in.I32();
  halign_ = in.U8();
  antialias_ = in.Bool();
  flip_[0] = in.Bool();
  flip_[1] = in.Bool();
  angle_ = in.I32();
  zoom_[0] = in.I32();
  const std::string text = in.LString();
  std::string source;
  if (version > 103) {
    stored_[PR_ONIDLE] = in.LString();
    source = in.LString();
    repeat_ = in.Bool();
    stored_[PR_AUTOSCRAP] = in.Bool();
    stored_[PR_ONPLAYEND] = in.LString();
    stored_[PR_PAUSED] = in.Bool();
    zoom_[1] = in.I32();
  } else {
    zoom_[1] = zoom_[0];  // older saves knew one zoom for both axes
  }
  // The text is set only after all the font fields are read, so any layout it runs uses the loaded
  // font.
  SetText(text);
  // Clearing source_ first makes SetSource load the motion even when the loaded name equals the
  // current one.
  source_.clear();
  SetSource(source);
}

}  // namespace kest
