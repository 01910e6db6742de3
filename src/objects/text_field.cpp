#include "objects/text_field.h"

#include <algorithm>

#include "core/cp932.h"

namespace kest {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

constexpr bool IsTrailByte(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

// The length of the character at `at` in `text`: a lead byte with a trail byte is two bytes, a
// memo's CR LF is two bytes, anything else one.
std::size_t CharLength(std::string_view text, std::size_t at, bool memo) {
  if (at + 1 >= text.size()) return 1;
  const auto byte = static_cast<unsigned char>(text[at]);
  const auto next = static_cast<unsigned char>(text[at + 1]);
  if (memo && byte == '\r' && next == '\n') return 2;
  return cp932::IsLeadByte(byte) && IsTrailByte(next) ? 2 : 1;
}

// A half-width or full-width blank (a memo wraps after one).
bool IsBlank(std::string_view ch) { return ch == " " || ch == "\x81\x40"; }

bool IsBreakByte(char c) { return c == '\r' || c == '\n'; }

// Ctrl+letter as virtual-key codes.
constexpr std::int32_t kKeyA = 'A', kKeyC = 'C', kKeyV = 'V', kKeyX = 'X';

}  // namespace

TTextField::TTextField(TextFieldKind kind) : kind_(kind), cap_(kind == TextFieldKind::Memo ? kMemoCap : kEditCap) {
  Relayout();
}

void TTextField::SetCap(std::size_t cap) {
  cap_ = cap;
  if (text_.size() > cap_) SetText(text_);
}

void TTextField::SetText(std::string_view text) {
  text_.assign(text.substr(0, FitPrefix(text, cap_)));
  caret_ = anchor_ = text_.size();
  goal_x_ = -1;
  Relayout();
}

std::string TTextField::SelectedText() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

std::size_t TTextField::CharLengthAt(std::size_t at) const { return CharLength(text_, at, IsMemo()); }

std::size_t TTextField::StartAtOrBefore(std::size_t at) const {
  at = std::min(at, text_.size());
  if (at == 0) return 0;
  // Any byte below 0x40 is a character of its own (never a trail byte), and so is where each
  // line starts: the walk forward begins at the nearest of them.
  std::size_t from = lines_.empty() ? 0 : lines_[LineOf(at)].start;
  if (from > at) from = 0;
  std::size_t k = at - 1;
  while (k > from && static_cast<unsigned char>(text_[k]) >= 0x40) --k;
  std::size_t s = static_cast<unsigned char>(text_[k]) < 0x40 ? k : from;
  // An LF whose CR precedes it is the second byte of a memo's line break.
  if (s > 0 && IsMemo() && text_[s] == '\n' && text_[s - 1] == '\r') s = std::max(from, s - 1);
  while (s < at) {
    const std::size_t n = s + CharLengthAt(s);
    if (n > at) return s;
    s = n;
  }
  return s;
}

std::size_t TTextField::PrevStart(std::size_t at) const { return at == 0 ? 0 : StartAtOrBefore(at - 1); }

void TTextField::SetCaret(std::size_t at, Extend extend) {
  caret_ = StartAtOrBefore(at);
  if (extend == Extend::No) anchor_ = caret_;
}

void TTextField::PlaceCaret(std::size_t at, Extend extend) {
  goal_x_ = -1;
  SetCaret(at, extend);
}

void TTextField::SelectAll() {
  goal_x_ = -1;
  anchor_ = 0;
  caret_ = text_.size();
}

std::string TTextField::Clean(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBreakByte(c)) {
      if (!IsMemo()) break;  // an edit keeps one line
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    // Tab and the other control bytes insert nothing (none of them is ever a trail byte).
    if (byte < 0x20 || byte == 0x7F) continue;
    out += c;
  }
  return out;
}

std::size_t TTextField::FitPrefix(std::string_view bytes, std::size_t room) const {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = at + CharLength(bytes, at, IsMemo());
    if (n > room) break;
    at = n;
  }
  return at;
}

void TTextField::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  text_.replace(from, to - from, bytes);
  const std::size_t new_to = from + bytes.size();
  RelayoutAfterEdit(from, to, new_to);
  // The bytes either side of the change may join into one character (a lone lead byte before a
  // trail byte, a lone CR before an LF): the caret goes to the end of such a character.
  std::size_t at = StartAtOrBefore(new_to);
  if (at < new_to) at += CharLengthAt(at);
  caret_ = anchor_ = at;
  goal_x_ = -1;
}

bool TTextField::Insert(std::string_view text) {
  if (read_only_) return false;
  const std::string clean = Clean(text);
  const std::size_t kept = text_.size() - (SelectionEnd() - SelectionStart());
  const std::size_t room = cap_ > kept ? cap_ - kept : 0;
  const std::size_t fit = FitPrefix(clean, room);
  if (fit == 0) return false;
  Replace(SelectionStart(), SelectionEnd(), std::string_view(clean).substr(0, fit));
  return true;
}

bool TTextField::DeleteBack() {
  if (read_only_) return false;
  if (HasSelection()) {
    Replace(SelectionStart(), SelectionEnd(), {});
    return true;
  }
  if (caret_ == 0) return false;
  Replace(PrevStart(caret_), caret_, {});
  return true;
}

bool TTextField::DeleteForward() {
  if (read_only_) return false;
  if (HasSelection()) {
    Replace(SelectionStart(), SelectionEnd(), {});
    return true;
  }
  if (caret_ >= text_.size()) return false;
  Replace(caret_, caret_ + CharLengthAt(caret_), {});
  return true;
}

void TTextField::Move(CaretMove move, Extend extend) {
  const std::size_t line = LineOf(caret_);
  switch (move) {
    case CaretMove::CharLeft:
      if (extend == Extend::No && HasSelection()) PlaceCaret(SelectionStart(), Extend::No);
      else PlaceCaret(PrevStart(caret_), extend);
      return;
    case CaretMove::CharRight:
      if (extend == Extend::No && HasSelection()) PlaceCaret(SelectionEnd(), Extend::No);
      else PlaceCaret(caret_ < text_.size() ? caret_ + CharLengthAt(caret_) : caret_, extend);
      return;
    case CaretMove::Home: PlaceCaret(lines_[line].start, extend); return;
    case CaretMove::End: PlaceCaret(lines_[line].end, extend); return;
    case CaretMove::LineUp: MoveToLine(-1, extend); return;
    case CaretMove::LineDown: MoveToLine(1, extend); return;
    case CaretMove::PageUp: MoveToLine(-static_cast<std::ptrdiff_t>(page_lines_), extend); return;
    case CaretMove::PageDown: MoveToLine(static_cast<std::ptrdiff_t>(page_lines_), extend); return;
  }
}

void TTextField::MoveToLine(std::ptrdiff_t delta, Extend extend) {
  const std::size_t line = LineOf(caret_);
  if (goal_x_ < 0) goal_x_ = AdvanceTo(line, caret_);
  const auto last = static_cast<std::ptrdiff_t>(lines_.size()) - 1;
  const std::ptrdiff_t target = std::clamp(static_cast<std::ptrdiff_t>(line) + delta, std::ptrdiff_t{0}, last);
  const std::int32_t goal = goal_x_;
  SetCaret(OffsetAtX(static_cast<std::size_t>(target), goal), extend);
  goal_x_ = goal;
}

void TTextField::Copy(TFieldClipboard& clipboard) const {
  if (HasSelection()) clipboard.Set(SelectedText());
}

bool TTextField::Cut(TFieldClipboard& clipboard) {
  if (read_only_ || !HasSelection()) return false;
  clipboard.Set(SelectedText());
  return DeleteBack();
}

bool TTextField::Paste(TFieldClipboard& clipboard) {
  if (read_only_) return false;
  return Insert(clipboard.Get());
}

bool TTextField::Key(std::int32_t vk, KeyModifiers modifiers, TFieldClipboard& clipboard) {
  const Extend extend = modifiers.shift ? Extend::Yes : Extend::No;
  if (modifiers.ctrl) {
    switch (vk) {
      case kKeyA: SelectAll(); return true;
      case kKeyC: Copy(clipboard); return true;
      case kKeyX: Cut(clipboard); return true;
      case kKeyV: Paste(clipboard); return true;
      case VK_FIELD_HOME: PlaceCaret(0, extend); return true;
      case VK_FIELD_END: PlaceCaret(text_.size(), extend); return true;
      default: break;
    }
  }
  switch (vk) {
    case VK_FIELD_LEFT: Move(CaretMove::CharLeft, extend); return true;
    case VK_FIELD_RIGHT: Move(CaretMove::CharRight, extend); return true;
    case VK_FIELD_HOME: Move(CaretMove::Home, extend); return true;
    case VK_FIELD_END: Move(CaretMove::End, extend); return true;
    // A one-line field takes Up and Down as Left and Right, and has no pages.
    case VK_FIELD_UP: Move(IsMemo() ? CaretMove::LineUp : CaretMove::CharLeft, extend); return true;
    case VK_FIELD_DOWN: Move(IsMemo() ? CaretMove::LineDown : CaretMove::CharRight, extend); return true;
    case VK_FIELD_PRIOR:
      if (IsMemo()) Move(CaretMove::PageUp, extend);
      return IsMemo();
    case VK_FIELD_NEXT:
      if (IsMemo()) Move(CaretMove::PageDown, extend);
      return IsMemo();
    case VK_FIELD_BACK: DeleteBack(); return true;
    case VK_FIELD_DELETE: DeleteForward(); return true;
    case VK_FIELD_RETURN:
      if (IsMemo()) Insert("\r\n");
      return true;  // an edit swallows Enter
    case VK_FIELD_ESCAPE: return !IsMemo();
    case VK_FIELD_TAB: return true;  // no tab stops: Tab does nothing
    default: return false;
  }
}

void TTextField::SetComposition(std::string_view text, std::size_t caret_byte) {
  composition_.assign(text);
  caret_byte = std::min(caret_byte, composition_.size());
  std::size_t at = 0;
  while (at < caret_byte) {
    const std::size_t n = at + CharLength(composition_, at, false);
    if (n > caret_byte) break;
    at = n;
  }
  composition_caret_ = at;
}

// ---------------------------------------------------------------- lines

void TTextField::SetLayout(std::int32_t width, Measure measure) {
  wrap_width_ = width;
  measure_ = std::move(measure);
  Relayout();
}

std::int32_t TTextField::Advance(std::string_view ch) const {
  return measure_ ? measure_(ch) : static_cast<std::int32_t>(ch.size() * 8);
}

std::size_t TTextField::WrapParagraph(std::size_t from, std::vector<Line>& out) const {
  std::size_t end = from;
  while (end < text_.size() && !IsBreakByte(text_[end])) end += CharLengthAt(end);
  std::size_t next = end;
  if (end < text_.size()) next += text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1;
  if (!IsMemo() || wrap_width_ <= 0) {
    out.push_back({from, end, next});
    return next;
  }
  std::size_t start = from;
  for (;;) {
    std::int64_t width = 0;
    std::size_t at = start;
    std::size_t after_blank = kNone;
    std::size_t wrap = kNone;
    while (at < end) {
      const std::size_t n = at + CharLengthAt(at);
      const std::string_view ch = std::string_view(text_).substr(at, n - at);
      const std::int32_t advance = Advance(ch);
      const bool blank = IsBlank(ch);
      if (width + advance > wrap_width_ && at > start) {
        // A blank that overflows hangs at the end of its line; otherwise the line ends after
        // its last blank, or before the character that does not fit.
        wrap = blank ? n : after_blank != kNone ? after_blank : at;
        break;
      }
      width += advance;
      if (blank) after_blank = n;
      at = n;
    }
    if (wrap == kNone || wrap >= end) {
      out.push_back({start, end, next});
      return next;
    }
    out.push_back({start, wrap, wrap});
    start = wrap;
  }
}

void TTextField::Relayout() {
  lines_.clear();
  std::size_t at = 0;
  for (;;) {
    WrapParagraph(at, lines_);
    const Line& last = lines_.back();
    if (last.next == last.end) return;  // no line break: the end of the text
    at = last.next;
  }
}

void TTextField::RelayoutAfterEdit(std::size_t from, std::size_t old_to, std::size_t new_to) {
  if (!IsMemo() || lines_.empty()) {
    Relayout();
    return;
  }
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(new_to) - static_cast<std::ptrdiff_t>(old_to);
  const auto soft = [this](std::size_t i) { return i + 1 < lines_.size() && lines_[i].end == lines_[i].next; };
  // From the paragraph before the one changed (a deletion can join a lone CR and a lone LF
  // into one break) to the end of the paragraph that held the end of the change.
  std::size_t first = LineOf(from);
  while (first > 0 && soft(first - 1)) --first;
  if (first > 0) --first;
  while (first > 0 && soft(first - 1)) --first;
  std::size_t last = LineOf(old_to);
  while (soft(last)) ++last;
  const bool to_end = last + 1 == lines_.size();
  const std::size_t stop = to_end ? kNone : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[last].next) + delta);
  std::vector<Line> fresh;
  std::size_t at = lines_[first].start;
  for (;;) {
    WrapParagraph(at, fresh);
    const Line& line = fresh.back();
    if (line.next == line.end) {
      if (!to_end) {  // the breaks after the change moved: lay out everything
        Relayout();
        return;
      }
      break;
    }
    at = line.next;
    if (!to_end && at >= stop) {
      if (at != stop) {
        Relayout();
        return;
      }
      break;
    }
  }
  for (std::size_t i = last + 1; i < lines_.size(); ++i) {
    lines_[i].start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[i].start) + delta);
    lines_[i].end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[i].end) + delta);
    lines_[i].next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[i].next) + delta);
  }
  // Most edits keep the number of lines: the new ones are copied over the old in place.
  const auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(first);
  if (fresh.size() == last + 1 - first) {
    std::copy(fresh.begin(), fresh.end(), begin);
    return;
  }
  lines_.erase(begin, lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
}

std::size_t TTextField::LineOf(std::size_t at) const {
  // The last line that starts at or before `at`.
  const auto it = std::upper_bound(lines_.begin(), lines_.end(), at,
                                   [](std::size_t value, const Line& line) { return value < line.start; });
  return it == lines_.begin() ? 0 : static_cast<std::size_t>(it - lines_.begin()) - 1;
}

std::int32_t TTextField::AdvanceTo(std::size_t line, std::size_t at) const {
  if (line >= lines_.size()) return 0;
  const Line& l = lines_[line];
  std::int64_t width = 0;
  for (std::size_t p = l.start; p < std::min(at, l.end);) {
    const std::size_t n = p + CharLengthAt(p);
    width += Advance(std::string_view(text_).substr(p, n - p));
    p = n;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
}

std::size_t TTextField::OffsetAtX(std::size_t line, std::int32_t x) const {
  if (line >= lines_.size()) return text_.size();
  const Line& l = lines_[line];
  std::int64_t width = 0;
  for (std::size_t p = l.start; p < l.end;) {
    const std::size_t n = p + CharLengthAt(p);
    const std::int32_t advance = Advance(std::string_view(text_).substr(p, n - p));
    if (x < width + advance / 2 + (advance % 2)) return p;
    width += advance;
    p = n;
  }
  return l.end;
}

}  // namespace kest
