#pragma once
// TTextField: the text, caret and selection of the player's own input fields (the one-line edit
// and the several-line memo), without any drawing.
//
// The text is CP932 bytes. The caret and the anchor (the other end of the selection) are byte
// offsets that always sit on character starts: a lead byte followed by a trail byte (0x40-0x7E,
// 0x80-0xFC) is one character; a lead byte without a trail byte after it (a broken or cut text)
// stands alone as one character. In a memo a CR LF pair is one character too, so the caret never
// sits between the two bytes. A byte below 0x40 can never be a trail byte, so the character
// starts before an offset are found by scanning back to the nearest such byte.
//
// A memo keeps its lines in CR LF: a lone CR or LF that is inserted becomes CR LF. Its text is
// wrapped at a width given with a measure of each character's advance; the lines move the caret
// up and down. An edit keeps one line: an insertion stops at its first line break.
//
// The composition of an input method is kept outside the text until the input method commits
// it (as ordinary inserted text).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

enum class TextFieldKind : std::uint8_t { Edit, Memo };

// Whether a caret move extends the selection (Shift held) or collapses it.
enum class Extend : std::uint8_t { No, Yes };

// Where a caret move goes.
enum class CaretMove : std::uint8_t { CharLeft, CharRight, Home, End, LineUp, LineDown, PageUp, PageDown };

// The clipboard a field copies to and pastes from (the platform's, or a test's).
class TFieldClipboard {
 public:
  virtual ~TFieldClipboard() = default;
  virtual std::string Get() = 0;
  virtual void Set(const std::string& cp932_text) = 0;
};

// The keys a field acts on, as Windows virtual-key codes.
enum FieldKey : std::int32_t {
  VK_FIELD_BACK = 8, VK_FIELD_TAB = 9, VK_FIELD_RETURN = 13, VK_FIELD_ESCAPE = 27, VK_FIELD_PRIOR = 33,
  VK_FIELD_NEXT = 34, VK_FIELD_END = 35, VK_FIELD_HOME = 36, VK_FIELD_LEFT = 37, VK_FIELD_UP = 38,
  VK_FIELD_RIGHT = 39, VK_FIELD_DOWN = 40, VK_FIELD_DELETE = 46,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
};

class TTextField {
 public:
  // One wrapped line of a memo: the bytes [start, end) shown, then `next` where the following
  // line starts (after the line break, when the line ends in one).
  struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t next = 0;
  };
  // The advance in pixels of one character (its bytes).
  using Measure = std::function<std::int32_t(std::string_view)>;

  static constexpr std::size_t kEditCap = 32767;
  static constexpr std::size_t kMemoCap = std::size_t{1} << 20;

  explicit TTextField(TextFieldKind kind);

  TextFieldKind Kind() const { return kind_; }
  bool IsMemo() const { return kind_ == TextFieldKind::Memo; }
  const std::string& Text() const { return text_; }
  std::size_t Cap() const { return cap_; }
  // A smaller cap (tests); the text already held is cut at a character start.
  void SetCap(std::size_t cap);

  // Replaces the text (cut at the cap, at a character start) and puts the caret at its end,
  // selecting nothing.
  void SetText(std::string_view text);

  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string SelectedText() const;
  // Puts the caret (and with Extend::No the anchor) at the character start at or before `at`.
  void PlaceCaret(std::size_t at, Extend extend);
  void SelectAll();

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }

  // ---- editing (nothing changes while read-only). Each answers whether the text changed.
  // Inserts text at the caret, replacing the selection: in an edit up to its first line break;
  // in a memo with lone CRs and LFs made CR LF; other control bytes (Tab included) are left out;
  // whole characters only, as many as the cap leaves room for.
  bool Insert(std::string_view text);
  bool DeleteBack();
  bool DeleteForward();

  void Move(CaretMove move, Extend extend);

  // ---- the clipboard
  void Copy(TFieldClipboard& clipboard) const;
  bool Cut(TFieldClipboard& clipboard);
  bool Paste(TFieldClipboard& clipboard);

  // Acts on one key-down: the moves, Backspace, Delete, Ctrl+A/C/X/V, and Enter in a memo.
  // Answers whether the key was the field's (a key the field ignores answers false).
  bool Key(std::int32_t vk, KeyModifiers modifiers, TFieldClipboard& clipboard);

  // ---- the input method's composition, shown at the caret and kept out of the text
  const std::string& Composition() const { return composition_; }
  // The caret inside the composition, a byte offset on a character start.
  std::size_t CompositionCaret() const { return composition_caret_; }
  // Empty text ends the composition.
  void SetComposition(std::string_view text, std::size_t caret_byte);
  bool Composing() const { return !composition_.empty(); }

  // ---- lines
  // Wraps at `width` pixels with the given measure (a memo; an edit keeps one line). A width
  // of 0 or less wraps nothing.
  void SetLayout(std::int32_t width, Measure measure);
  std::int32_t WrapWidth() const { return wrap_width_; }
  const std::vector<Line>& Lines() const { return lines_; }
  // The number of the line that holds the offset (a caret at a wrap point belongs to the later
  // line).
  std::size_t LineOf(std::size_t at) const;
  // The visible lines a page move steps over (at least 1).
  void SetPageLines(std::size_t lines) { page_lines_ = lines < 1 ? 1 : lines; }
  // The advance of the text of line `line` from its start up to `at`.
  std::int32_t AdvanceTo(std::size_t line, std::size_t at) const;
  // The character start in line `line` nearest to `x` pixels from its start.
  std::size_t OffsetAtX(std::size_t line, std::int32_t x) const;

  // ---- character steps (exposed for the drawing and the tests)
  // The length of the character that starts at `at`.
  std::size_t CharLengthAt(std::size_t at) const;
  // The start of the character before `at` (0 at 0).
  std::size_t PrevStart(std::size_t at) const;
  // The character start at or before `at`.
  std::size_t StartAtOrBefore(std::size_t at) const;
  bool IsCharStart(std::size_t at) const { return StartAtOrBefore(at) == at; }

 private:
  std::size_t NextStart(std::size_t at) const { return at + CharLengthAt(at); }
  // Replaces [from, to) with `bytes` (already cleaned and capped) and relayouts.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes);
  std::string Clean(std::string_view text) const;
  // The longest prefix of `bytes` of whole characters that fits in `room` bytes.
  std::size_t FitPrefix(std::string_view bytes, std::size_t room) const;
  std::int32_t Advance(std::string_view ch) const;
  void Relayout();
  // Wraps the paragraph starting at `from` (a line start after a break, or 0), appending its
  // lines; answers where the next paragraph starts (text size when none).
  std::size_t WrapParagraph(std::size_t from, std::vector<Line>& out) const;
  void RelayoutAfterEdit(std::size_t from, std::size_t old_to, std::size_t new_to);
  void MoveToLine(std::ptrdiff_t delta, Extend extend);
  void SetCaret(std::size_t at, Extend extend);

  TextFieldKind kind_;
  std::size_t cap_;
  std::string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool read_only_ = false;
  std::string composition_;
  std::size_t composition_caret_ = 0;
  std::int32_t wrap_width_ = 0;
  Measure measure_;
  std::vector<Line> lines_;
  std::size_t page_lines_ = 1;
  // The x a run of line moves aims at, -1 when the last action was not a line move.
  std::int32_t goal_x_ = -1;
};

}  // namespace kest
