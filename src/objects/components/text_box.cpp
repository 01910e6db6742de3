/*
 * Implements the edit and memo fields on top of a TTextField, with the owning scene list supplying
 * focus, clipboard, text input and glyph metrics. Keys, committed text, compositions and mouse
 * presses go into the field, and then Changed() scrolls the caret into view, restarts the blink
 * and invalidates. Update keeps the placement in step with visibility, drops a composition once
 * the field loses the keys, and advances the blink. PaintField draws the field inside a temporary
 * clip. Property writes and loads go through Relayout, so the wrap width and page size follow the
 * font and size.
 */
#include "objects/components/text_box.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/conversions.h"
#include "render/glyphs/font_pixel_manager.h"
#include "render/glyphs/glyph_codes.h"
#include "render/glyphs/glyph_draw.h"

namespace kest {

namespace {

constexpr std::uint8_t PR_HALIGN_ID = 53;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kSelection = 0xD77800;  // 0x00BBGGRR: the system's highlight blue
constexpr std::int32_t kGreyText = 0x808080;
constexpr std::int32_t kScrollTrack = 0xF0F0F0, kScrollThumb = 0xC0C0C0;
constexpr std::uint8_t kVkShift = 16, kVkControl = 17, kVkLShift = 160, kVkRShift = 161, kVkLControl = 162,
                       kVkRControl = 163;

// The face a field shows when PR_FONTNAME is empty: "ＭＳ Ｐゴシック".
const std::string& DefaultFace() {
  static const std::string face = cp932::FromUtf8("ＭＳ Ｐゴシック");
  return face;
}

// A two-byte CP932 character packs its lead byte high and its trail byte low, so bytes 0x81,0x40
// give 0x8140. A one-byte character gives its own byte value, and an empty view gives 0.
std::uint16_t GlyphCode(std::string_view ch) {
  if (ch.size() == 2) return static_cast<std::uint16_t>(static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]));
  return ch.empty() ? 0 : static_cast<unsigned char>(ch[0]);
}

}  // namespace

// Kind LT_MEMO selects a Memo field and any other kind an Edit. Relayout runs here so the field
// has its layout and page size before any text arrives.
TKestTextBox::TKestTextBox(TKestBaseList& owner, std::uint8_t kind)
    : TKestControl(owner, kind), field_(kind == LT_MEMO ? TextFieldKind::Memo : TextFieldKind::Edit) {
  handle_key_ = true;  // a field always takes keys
  Relayout();
}

TKestTextBox::~TKestTextBox() {
  // The scene list took the focus back when it freed the field (the next frame finds a new
  // one); the input method stops with it. Nothing else is looked up here: while the whole scene
  // goes, the other objects may be gone already.
  Owner().StopTextInput(Id());
}

// The style is reduced to its low four bits, and an empty PR_FONTNAME falls back to the default
// face.
FontRequest TKestTextBox::Font() const {
  return {font_name_.empty() ? DefaultFace() : font_name_, Em(), static_cast<std::uint8_t>(font_style_ & 0x0F)};
}

// A negative height counts by its magnitude, so -16 and 16 both give 16. Widening to 64 bits lets
// INT32_MIN negate without overflow. The clamp turns 0 into 1 and caps large values at kMaxFontEm.
std::int32_t TKestTextBox::Em() const {
  const std::int64_t em = font_height_ < 0 ? -std::int64_t{font_height_} : font_height_;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(em, 1, kMaxFontEm));
}

// Without a glyph manager the width is estimated as half an em per byte: with em 12, a one-byte
// character gives 6 and a two-byte one 12. With glyphs it is the sum of the ABC widths, floored at
// 0.
std::int32_t TKestTextBox::Advance(std::string_view ch) const {
  TFontPixelManager* glyphs = Owner().Messages().glyphs;
  if (!glyphs) return Em() * static_cast<std::int32_t>(ch.size()) / 2;
  const AbcWidths abc = glyphs->Abc(GlyphCode(ch), Font());
  return std::max(0, abc.a + abc.b + abc.c);
}

// A memo loses the scroll bar's width, so a width of 100 leaves 84; anything narrower than 16
// gives 0.
std::int32_t TKestTextBox::TextWidth() const {
  return std::max(0, width_ - (IsMemo() ? kScrollBarWidth : 0));
}

// A height of 50 with em 12 gives 4 lines. The floor of 1 keeps page moves and the scroll-bar
// division away from zero.
std::int32_t TKestTextBox::VisibleLines() const { return std::max(1, height_ / Em()); }

void TKestTextBox::Relayout() {
  // Only a memo passes its text width to the field; an edit passes 0.
  field_.SetLayout(IsMemo() ? TextWidth() : 0, [this](std::string_view ch) { return Advance(ch); });
  field_.SetPageLines(static_cast<std::size_t>(VisibleLines()));
}

bool TKestTextBox::HasFocus() const { return Owner().FocusObject() == this; }

bool TKestTextBox::CaretShown() const {
  // blink_ms_ stays in [0, 1000): values 0–499 show the caret and 500–999 hide it.
  return placed_ && HasFocus() && !IsPaused() && (blink_ms_ / kBlinkMs) % 2 == 0;
}

// An edit shifts its single line left by scroll_x_. A memo aligns each line inside TextWidth by
// halign_: 1 centres and 2 right-aligns. For example, room 84, line width 40 and halign 1 give
// r.left + 22.
std::int64_t TKestTextBox::LineLeft(std::size_t line, const Rect& r) const {
  if (!IsMemo()) return std::int64_t{r.left} - scroll_x_;
  const TTextField::Line& l = field_.Lines()[line];
  const std::int64_t width = field_.AdvanceTo(line, l.end);
  const std::int64_t room = TextWidth();
  if (halign_ == 1) return r.left + (room - width) / 2;
  if (halign_ == 2) return r.left + room - width;
  return r.left;
}

Rect TKestTextBox::CaretRect() const {
  const Rect r = GetScreenRect();
  const std::size_t line = field_.LineOf(field_.Caret());
  std::int64_t x = LineLeft(line, r) + field_.AdvanceTo(line, field_.Caret());
  // While composing, the x also advances through the composition up to its own caret, so the input
  // method's window follows the composing caret rather than the field's.
  if (field_.Composing()) {
    const std::string& comp = field_.Composition();
    for (std::size_t at = 0; at < field_.CompositionCaret();) {
      const std::size_t n = at + cp932::CharLength(comp, at);
      x += Advance(std::string_view(comp).substr(at, n - at));
      at = n;
    }
  }
  const std::int64_t y = std::int64_t{r.top} + (static_cast<std::int64_t>(line) - top_line_) * Em();
  return MakeRect(x, y, 1, Em());
}

void TKestTextBox::KeepCaretInView() {
  if (IsMemo()) {
    const auto line = static_cast<std::int32_t>(field_.LineOf(field_.Caret()));
    if (line < top_line_) top_line_ = line;
    else if (line >= top_line_ + VisibleLines()) top_line_ = line - VisibleLines() + 1;
    return;
  }
  const std::int32_t x = field_.AdvanceTo(0, field_.Caret());
  const std::int32_t room = std::max(1, width_ - 1);
  if (x < scroll_x_) scroll_x_ = x;
  else if (x - scroll_x_ > room) scroll_x_ = x - room;
}

void TKestTextBox::Changed() {
  KeepCaretInView();
  // Restarting the blink makes the caret visible right after every change.
  blink_ms_ = 0;
  Invalidate();
}

// ---------------------------------------------------------------- input

void TKestTextBox::FieldKeyDown(std::uint8_t vk) {
  // Modifier state is tracked before the composing check, so shift and ctrl stay right across a
  // composition.
  if (vk == kVkShift || vk == kVkLShift || vk == kVkRShift) shift_ = true;
  if (vk == kVkControl || vk == kVkLControl || vk == kVkRControl) ctrl_ = true;
  // While the input method composes, the keys are its own.
  if (field_.Composing()) return;
  // The notify event is raised before the pause check, so a paused field still reports its keys,
  // with the text as it was before the key.
  RaiseEvent(PR_ONNOTIFY, {IntToText(vk), field_.Text()}, Duplicates::Queue);
  if (IsPaused()) return;
  field_.Key(vk, {shift_, ctrl_}, Owner().Clipboard());
  Changed();
}

void TKestTextBox::FieldKeyUp(std::uint8_t vk) {
  if (vk == kVkShift || vk == kVkLShift || vk == kVkRShift) shift_ = false;
  if (vk == kVkControl || vk == kVkLControl || vk == kVkRControl) ctrl_ = false;
}

void TKestTextBox::FieldText(const std::string& cp932_text) {
  if (IsPaused()) return;
  // Committed text ends any composition before it is inserted at the caret.
  field_.SetComposition({}, 0);
  field_.Insert(cp932_text);
  Changed();
}

void TKestTextBox::FieldComposition(const std::string& cp932_text, std::size_t caret) {
  if (IsPaused()) return;
  field_.SetComposition(cp932_text, caret);
  Changed();
}

std::size_t TKestTextBox::OffsetAt(std::int64_t x, std::int64_t y) const {
  const Rect r = GetScreenRect();
  std::int64_t line = IsMemo() ? top_line_ + (y - r.top) / Em() : 0;
  line = std::clamp<std::int64_t>(line, 0, static_cast<std::int64_t>(field_.Lines().size()) - 1);
  const auto index = static_cast<std::size_t>(line);
  const std::int64_t dx = std::clamp<std::int64_t>(x - LineLeft(index, r), INT32_MIN, INT32_MAX);
  return field_.OffsetAtX(index, static_cast<std::int32_t>(dx));
}

void TKestTextBox::LBtnDown() {
  TKestBase* base = GetBase();
  if (!base) return;
  // left_click is cleared even while paused, so the press never reaches the scene's own click
  // handling.
  base->left_click = false;
  if (IsPaused()) return;
  Owner().SetFocus(this);
  // Shift extends the selection from the old caret. The press also starts a drag: selecting_ and
  // the 4 bit of capture_flags stay set until LBtnUp clears them.
  field_.PlaceCaret(OffsetAt(base->PointerX(), base->PointerY()), shift_ ? Extend::Yes : Extend::No);
  selecting_ = true;
  base->capture_flags |= 4;
  Changed();
}

void TKestTextBox::MouseDrag() {
  TKestBase* base = GetBase();
  if (!selecting_ || !base) return;
  const std::size_t caret = field_.Caret();
  field_.PlaceCaret(OffsetAt(base->PointerX(), base->PointerY()), Extend::Yes);
  // The field is redrawn only when the drag actually moved the caret.
  if (field_.Caret() != caret) Changed();
}

void TKestTextBox::LBtnUp() {
  if (TKestBase* base = GetBase()) base->capture_flags &= static_cast<std::uint8_t>(~4);
  selecting_ = false;
}

void TKestTextBox::Wheel(bool down) {
  if (!IsMemo()) return;
  // With 10 lines and 4 visible, last is 6, so top 5 plus a notch of 3 clamps to 6. A change of 0
  // redraws nothing.
  const auto last = std::max<std::int32_t>(0, static_cast<std::int32_t>(field_.Lines().size()) - VisibleLines());
  const std::int32_t top = std::clamp(top_line_ + (down ? kWheelLines : -kWheelLines), 0, last);
  if (top == top_line_) return;
  top_line_ = top;
  Invalidate();
}

// ---------------------------------------------------------------- placement and focus

void TKestTextBox::Place() {
  const bool shown = IsShownOnActiveScreen();
  // Nothing happens while the placement is unchanged, so calling Place every frame is cheap.
  if (shown == placed_) return;
  Invalidate();
  placed_ = shown;
  if (shown) {
    // Placing a shown field gives it the focus, as the platform's control took it.
    if (HasFocus()) FocusSet();
    else if (!IsPaused()) Owner().SetFocus(this);
  } else {
    Owner().StopTextInput(Id());
  }
  Invalidate();
}

void TKestTextBox::FocusSet() {
  // Text input starts only while the field is placed, with its window at the caret rectangle.
  if (placed_) Owner().StartTextInput(Id(), CaretRect());
  blink_ms_ = 0;
  Invalidate();
}

void TKestTextBox::PositionChanged() {
  // The base moves the object first, so Place sees the new rectangle and visibility.
  TKestControl::PositionChanged();
  Place();
}

bool TKestTextBox::Update(std::int32_t frame_time) {
  if (IsShownOnActiveScreen() != placed_) Place();
  // A composition left when the field lost the keys is the input method's no more.
  if (field_.Composing() && !(placed_ && HasFocus())) {
    field_.SetComposition({}, 0);
    Invalidate();
  }
  if (placed_ && HasFocus()) {
    const bool shown = CaretShown();
    // A negative frame time counts as 0, and the sum wraps at 1000 ms. Only the caret's rectangle
    // is marked dirty, and only when its visibility flips.
    blink_ms_ = (blink_ms_ + std::max(0, frame_time)) % (2 * kBlinkMs);
    if (CaretShown() != shown) Owner().ActiveScreen().AddDirtyRect(CaretRect());
  }
  return TKestControl::Update(frame_time);
}

// ---------------------------------------------------------------- drawing

void TKestTextBox::PaintField(TCustomDIBX& target) {
  const Rect r = GetScreenRect();
  if (r.IsEmpty()) return;
  const ClipState saved = target.Clip();
  // Drawing is clipped to the field within any clip already active, or within the target's bounds.
  // The old clip comes back at the end.
  target.SetClip({Intersect(saved.active ? saved.rect : target.Bounds(), r), true});
  target.FillRect(r, static_cast<std::uint32_t>(target.ColorToPixel(color_ == -1 ? kWhite : color_)));
  TFontPixelManager* glyphs = Owner().Messages().glyphs;
  const FontRequest font = Font();
  const std::int32_t em = Em();
  const std::int32_t text_colour = IsPaused() ? kGreyText : font_color_;
  const std::size_t first = static_cast<std::size_t>(std::max(0, top_line_));
  const std::size_t lines = field_.Lines().size();
  const std::size_t caret_line = field_.LineOf(field_.Caret());
  // One character: the selection's background, then the glyph.
  const auto draw_char = [&](std::string_view ch, std::int64_t x, std::int64_t y, bool selected, bool underline) {
    const std::int32_t advance = Advance(ch);
    if (selected)
      target.FillRect(MakeRect(x, y, advance, em), static_cast<std::uint32_t>(target.ColorToPixel(kSelection)));
    // Characters below 0x20 draw no glyph but still take their advance and their selection
    // background.
    if (glyphs && !(ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20)) {
      const GlyphRef glyph = glyphs->Get(GlyphCode(ch), font);
      if (glyph && glyph->HasMask())
        DrawGlyphAntialiased(target, Clamp32(x + glyph->offset_x), Clamp32(y + glyph->offset_y), *glyph,
                             static_cast<std::uint32_t>(target.ColorToPixel(selected ? kWhite : text_colour)));
    }
    if (underline)
      target.FillRect(MakeRect(x, y + em - 1, advance, 1), static_cast<std::uint32_t>(target.ColorToPixel(text_colour)));
    return advance;
  };
  const std::string& text = field_.Text();
  // Lines stop at the first one whose top reaches the field's height.
  for (std::size_t line = first; line < lines && static_cast<std::int64_t>(line - first) * em < r.Height(); ++line) {
    const TTextField::Line& l = field_.Lines()[line];
    const std::int64_t y = std::int64_t{r.top} + static_cast<std::int64_t>(line - first) * em;
    std::int64_t x = LineLeft(line, r);
    // The bound includes l.end so a caret at the end of a line can still show the composition; the
    // break follows.
    for (std::size_t at = l.start; at <= l.end;) {
      // The composition shows inline at the caret, underlined.
      if (at == field_.Caret() && line == caret_line && field_.Composing()) {
        const std::string& comp = field_.Composition();
        for (std::size_t c = 0; c < comp.size();) {
          const std::size_t n = c + cp932::CharLength(comp, c);
          x += draw_char(std::string_view(comp).substr(c, n - c), x, y, false, true);
          c = n;
        }
      }
      if (at == l.end) break;
      const std::size_t n = at + field_.CharLengthAt(at);
      // The selection is half-open: [SelectionStart, SelectionEnd).
      const bool selected = at >= field_.SelectionStart() && at < field_.SelectionEnd();
      x += draw_char(std::string_view(text).substr(at, n - at), x, y, selected, false);
      at = n;
    }
  }
  if (CaretShown()) target.FillRect(CaretRect(), static_cast<std::uint32_t>(target.ColorToPixel(text_colour)));
  if (IsMemo()) {
    // The vertical scroll bar, always shown: its thumb spans the visible share of the lines.
    const Rect bar = MakeRect(std::int64_t{r.right} - kScrollBarWidth, r.top, kScrollBarWidth, r.Height());
    target.FillRect(bar, static_cast<std::uint32_t>(target.ColorToPixel(kScrollTrack)));
    // With a bar 100 high, 20 lines and 4 visible, the thumb is 100·4/20 = 20 high. At top_line_ 8
    // it sits 80·8/16 = 40 below the bar's top. Taking total as at least the visible count keeps
    // the thumb within the bar, and 8 is its minimum height.
    const std::int64_t total = std::max<std::int64_t>(static_cast<std::int64_t>(lines), VisibleLines());
    const std::int64_t thumb_h = std::max<std::int64_t>(8, std::int64_t{bar.Height()} * VisibleLines() / total);
    const std::int64_t thumb_y = bar.top + (std::int64_t{bar.Height()} - thumb_h) * top_line_ /
                                               std::max<std::int64_t>(1, total - VisibleLines());
    target.FillRect(MakeRect(bar.left + 2, thumb_y, kScrollBarWidth - 4, thumb_h),
                    static_cast<std::uint32_t>(target.ColorToPixel(kScrollThumb)));
  }
  target.SetClip(saved);
}

// ---------------------------------------------------------------- properties and saves

std::optional<PropValue> TKestTextBox::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_TEXT: return field_.Text();
    case PR_FONTNAME: return font_name_;
    // A negative stored height reads back as its magnitude, so -12 reads as 12.
    case PR_FONTHEIGHT: return font_height_ < 0 ? Clamp32(-std::int64_t{font_height_}) : font_height_;
    case PR_FONTSTYLE: return static_cast<std::int32_t>(font_style_);
    case PR_FONTCOLOR: return font_color_;
    case PR_READONLY: return field_.ReadOnly();
    case PR_HANDLEKEY: return true;  // a field always takes keys
    // Only a memo keeps its own alignment; an edit hands this id to the base class.
    case PR_HALIGN_ID:
      if (IsMemo()) return static_cast<std::int32_t>(halign_);
      return TKestControl::ReadProperty(id);
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestTextBox::WriteProperty(std::uint8_t id, const PropValue& value) {
  // Handled cases break to Relayout and Changed. The default case and an edit's alignment return
  // straight after the base class handles them.
  switch (id) {
    case PR_TEXT:
      field_.SetText(AsStr(value));
      break;
    case PR_FONTNAME: font_name_ = AsStr(value); break;
    case PR_FONTHEIGHT: font_height_ = AsInt(value); break;
    case PR_FONTSTYLE: font_style_ = static_cast<std::uint8_t>(AsInt(value) & 0x0F); break;
    case PR_FONTCOLOR: font_color_ = AsInt(value); break;
    case PR_READONLY: field_.SetReadOnly(AsBool(value)); break;
    case PR_HALIGN_ID:
      if (!IsMemo()) return TKestControl::WriteProperty(id, value);
      halign_ = static_cast<std::uint8_t>(AsInt(value));
      break;
    case PR_PAUSED:
      TKestControl::WriteProperty(id, value);
      // Unpausing a placed field takes the focus when no object holds it.
      if (!IsPaused() && placed_ && !Owner().FocusObject()) Owner().SetFocus(this);
      break;
    case PR_WIDTH:
    case PR_HEIGHT:
      TKestControl::WriteProperty(id, value);
      break;
    default: TKestControl::WriteProperty(id, value); return;
  }
  Relayout();
  Changed();
}

void TKestTextBox::SaveToStream(ByteWriter& out, std::int32_t version) const {
  // The order here must match LoadFromStream field for field. The alignment byte exists only for a
  // memo, so an edit and a memo write different lengths.
  TKestControl::SaveToStream(out, version);
  out.Bool(IsPaused());
  out.LString(field_.Text());
  out.LString(font_name_);
  out.I32(font_height_);
  out.U8(font_style_);
  out.I32(font_color_);
  out.I32(color_);
  out.Bool(field_.ReadOnly());
  if (IsMemo()) out.U8(halign_);
  out.LString(AsStr(ReadProperty(PR_ONNOTIFY).value_or(std::string())));
}

void TKestTextBox::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  // The pause flag goes straight into stored_, without the focus step of the property setter.
  stored_[PR_PAUSED] = in.Bool();
  field_.SetText(in.LString());
  font_name_ = in.LString();
  font_height_ = in.I32();
  font_style_ = static_cast<std::uint8_t>(in.U8() & 0x0F);  // style bits above 3 name nothing
  font_color_ = in.I32();
  color_ = in.I32();
  field_.SetReadOnly(in.Bool());
  if (IsMemo()) halign_ = in.U8();
  stored_[PR_ONNOTIFY] = in.LString();
  Relayout();
  KeepCaretInView();
  // Clearing placed_ makes Place run its show path again, so a shown field takes the focus and
  // text input after loading.
  placed_ = false;
  Place();
}

}  // namespace kest
