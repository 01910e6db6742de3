#pragma once
// TKestEdit and TKestMemo: the player's own text fields, a one-line edit and a several-line memo
// over a TTextField. They are drawn over every scene object (the scene list paints them after
// the scene into the rectangles it presents), shown only while the object is shown on the
// active screen, and a shown, unpaused field takes the keyboard focus when it is placed. While a
// field has the focus the shell hands it the keys, the typed text and the input method's
// composition instead of the scene's key state.
//
// Look: the background PR_COLOR (-1: white), the text in PR_FONTCOLOR with the face PR_FONTNAME
// ("ＭＳ Ｐゴシック" when empty), the selection white on blue, a 1-px caret blinking every
// 500 ms of the frame clock while focused, the composition underlined at the caret, grey text
// and no caret while PR_PAUSED. An edit scrolls sideways to keep the caret in view; a memo
// wraps at its width less a 16-px vertical scroll bar, aligns its lines by PR_HALIGN and scrolls
// three lines per wheel notch.

#include <cstdint>
#include <string>

#include "objects/object.h"
#include "objects/text_field.h"

namespace kest {

struct FontRequest;

class TKestTextBox : public TKestControl {
 public:
  static constexpr std::int32_t kScrollBarWidth = 16;
  static constexpr std::int32_t kBlinkMs = 500;
  static constexpr std::int32_t kWheelLines = 3;

  TKestTextBox(TKestBaseList& owner, std::uint8_t kind);
  ~TKestTextBox() override;

  bool IsMemo() const { return GetCompoType() == LT_MEMO; }
  TTextField& Field() { return field_; }
  const TTextField& Field() const { return field_; }
  // Whether the field is shown now (placed on the active screen under visible parents).
  bool Placed() const { return placed_; }
  bool HasFocus() const;
  // Whether the caret is drawn this frame (focused, unpaused, in the shown half of a blink).
  bool CaretShown() const;
  // The caret's rectangle on the screen (where the input method's window goes).
  Rect CaretRect() const;
  // The first line shown (a memo), the sideways scroll (an edit).
  std::int32_t TopLine() const { return top_line_; }
  std::int32_t TextScrollX() const { return scroll_x_; }

  // ---- input while focused, in the order the platform reported it
  void FieldKeyDown(std::uint8_t vk);
  void FieldKeyUp(std::uint8_t vk);
  void FieldText(const std::string& cp932_text);
  // The input method's composition; empty text ends it. `caret` is a byte offset in it.
  void FieldComposition(const std::string& cp932_text, std::size_t caret);

  // Shows or hides the field as the object's placement asks, taking the focus when it shows.
  void Place();
  // Draws the field over the scene (the overlay).
  void PaintField(TCustomDIBX& target);

  bool Update(std::int32_t frame_time) override;
  void PositionChanged() override;
  void FocusSet() override;
  void LBtnDown() override;
  void LBtnUp() override;
  void MouseDrag() override;
  // A wheel notch over a memo scrolls three lines.
  void Wheel(bool down);

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 protected:
  // Fields are drawn by the overlay, not in the scene's order.
  void PaintSelf(TCustomDIBX&) override {}

 private:
  FontRequest Font() const;
  std::int32_t Em() const;
  std::int32_t Advance(std::string_view ch) const;
  std::int32_t TextWidth() const;
  std::int32_t VisibleLines() const;
  void Relayout();
  void Changed();
  // Scrolls so that the caret is in view.
  void KeepCaretInView();
  // The character start nearest to a screen point.
  std::size_t OffsetAt(std::int64_t x, std::int64_t y) const;
  std::int64_t LineLeft(std::size_t line, const Rect& r) const;

  TTextField field_;
  std::string font_name_;
  std::int32_t font_height_ = 12;
  std::uint8_t font_style_ = 0;
  std::int32_t font_color_ = 0;
  std::uint8_t halign_ = 0;
  bool placed_ = false;
  bool shift_ = false, ctrl_ = false;
  bool selecting_ = false;
  std::int32_t blink_ms_ = 0;
  std::int32_t top_line_ = 0;
  std::int32_t scroll_x_ = 0;
};

class TKestEdit : public TKestTextBox {
 public:
  explicit TKestEdit(TKestBaseList& owner) : TKestTextBox(owner, LT_EDIT) {}
};

class TKestMemo : public TKestTextBox {
 public:
  explicit TKestMemo(TKestBaseList& owner) : TKestTextBox(owner, LT_MEMO) {}
};

}  // namespace kest
