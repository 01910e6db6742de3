/*
 * These tests check the text field editing model on its own, outside the scene, over CP932
 * double-byte text and CR LF line breaks. MemoryClipboard implements TFieldClipboard with a plain
 * string, so copy, cut and paste can be seeded and inspected directly. Key, Type and Caret wrap
 * field calls as Ops, which lets each table case list its edits as data that runs in order on one
 * field and one clipboard. Further tests cover read-only mode, compositions, memo wrapping and
 * line moves. Two seeded random runs check that incremental layout matches a fresh layout, and
 * that caret, anchor and cap rules hold after every step.
 */
#include "objects/text_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace kest {
namespace {

// Set stores the text and Get returns it; a test seeds or inspects the text member directly.
class MemoryClipboard : public TFieldClipboard {
 public:
  std::string Get() override { return text; }
  void Set(const std::string& cp932_text) override { text = cp932_text; }
  std::string text;
};

using Op = std::function<void(TTextField&, MemoryClipboard&)>;

// Each builder captures its arguments by value, so an Op stays valid after the case array is
// built.
Op Key(std::int32_t vk, KeyModifiers mods = {}) {
  return [=](TTextField& f, MemoryClipboard& c) { f.Key(vk, mods, c); };
}
Op Type(std::string text) {
  return [=](TTextField& f, MemoryClipboard&) { f.Insert(text); };
}
Op Caret(std::size_t at, Extend extend = Extend::No) {
  return [=](TTextField& f, MemoryClipboard&) { f.PlaceCaret(at, extend); };
}
// Aggregate order is shift first, then ctrl.
constexpr KeyModifiers kShift{true, false};
constexpr KeyModifiers kCtrl{false, true};

// want_caret and want_anchor are byte offsets, and equal values mean no selection. A cap of 0
// leaves the kind's own cap in place.
struct Case {
  const char* name;
  TextFieldKind kind;
  std::string text;       // set first (caret at its end)
  std::vector<Op> ops;
  std::string want_text;
  std::size_t want_caret;
  std::size_t want_anchor;
  std::string clipboard = {};  // the clipboard before the ops
  std::size_t cap = 0;         // 0: the kind's own
};

TEST(TextField, EditingTable) {
  // Worked examples from the table. Selecting "ell" in "hello" and typing "EY" gives "hEYo" with
  // the caret at 3. With cap 5, "abc" plus "d" plus a double-byte character keeps only "d",
  // because the character would make 6 bytes. Pasting "XYZ" over a 2-byte selection in the 5-byte
  // "abcde" fits only "XY". The cut case leaves "c", and two pastes at the end give "cabab".
  const Case cases[] = {
      {"backspace removes both bytes of a character whose trail is a backslash", TextFieldKind::Edit, "a\x95\x5C",
       {Key(VK_FIELD_BACK)}, "a", 1, 1},
      {"left steps over both bytes of a character", TextFieldKind::Edit, "\x83\x5C", {Key(VK_FIELD_LEFT)}, "\x83\x5C", 0, 0},
      {"right steps over both bytes", TextFieldKind::Edit, "\x83\x5C" "b", {Caret(0), Key(VK_FIELD_RIGHT)}, "\x83\x5C" "b", 2, 2},
      {"a caret placed inside a character falls back to its start", TextFieldKind::Edit, "x\x95\x5C", {Caret(2)},
       "x\x95\x5C", 1, 1},
      {"delete forward removes a whole character", TextFieldKind::Edit, "\x95\x5Cz", {Caret(0), Key(VK_FIELD_DELETE)}, "z",
       0, 0},
      {"typing replaces the selection", TextFieldKind::Edit, "hello",
       {Caret(1), Caret(4, Extend::Yes), Type("EY")}, "hEYo", 3, 3},
      {"shift+left selects character by character", TextFieldKind::Edit, "a\x82\xA0",
       {Key(VK_FIELD_LEFT, kShift)}, "a\x82\xA0", 1, 3},
      {"left without shift collapses a selection at its start", TextFieldKind::Edit, "abcd",
       {Caret(1), Caret(3, Extend::Yes), Key(VK_FIELD_LEFT)}, "abcd", 1, 1},
      {"a paste replaces the selection", TextFieldKind::Edit, "one two",
       {Caret(4), Caret(7, Extend::Yes), Key('V', kCtrl)}, "one \x95\x5C", 6, 6, "\x95\x5C"},
      {"a paste into an edit stops at the first line break", TextFieldKind::Edit, "",
       {Key('V', kCtrl)}, "first", 5, 5, "first\r\nsecond"},
      {"a paste into a memo keeps its lines in CR LF", TextFieldKind::Memo, "",
       {Key('V', kCtrl)}, "a\r\nb\r\nc\r\nd", 10, 10, "a\nb\rc\r\nd"},
      {"tab and control bytes insert nothing", TextFieldKind::Edit, "", {Key(VK_FIELD_TAB), Type("a\tb\x01")}, "ab", 2, 2},
      {"enter in an edit inserts nothing", TextFieldKind::Edit, "ab", {Key(VK_FIELD_RETURN)}, "ab", 2, 2},
      {"enter in a memo inserts CR LF", TextFieldKind::Memo, "ab", {Caret(1), Key(VK_FIELD_RETURN)}, "a\r\nb", 3, 3},
      {"backspace after a line break removes CR and LF together", TextFieldKind::Memo, "a\r\nb",
       {Caret(3), Key(VK_FIELD_BACK)}, "ab", 1, 1},
      {"the caret never stops between CR and LF", TextFieldKind::Memo, "a\r\nb",
       {Caret(2)}, "a\r\nb", 1, 1},
      {"the cap holds while typing, whole characters only", TextFieldKind::Edit, "abc",
       {Type("d\x95\x5C")}, "abcd", 4, 4, {}, 5},
      {"the cap holds for a paste, the selection making room", TextFieldKind::Edit, "abcde",
       {Caret(0), Caret(2, Extend::Yes), Key('V', kCtrl)}, "XYcde", 2, 2, "XYZ", 5},
      {"a longer text is cut at a character start", TextFieldKind::Edit, "ab\x95\x5C", {}, "ab", 2, 2, {}, 3},
      {"a lone lead byte at the end counts as one character", TextFieldKind::Edit, "a\x95",
       {Key(VK_FIELD_LEFT)}, "a\x95", 1, 1},
      {"a lone lead byte before a control byte stands alone", TextFieldKind::Memo, "\x95\r\nx",
       {Caret(0), Key(VK_FIELD_RIGHT)}, "\x95\r\nx", 1, 1},
      {"a deletion that joins a lone lead and a trail moves the caret past the character", TextFieldKind::Edit,
       "\x83" "1A", {Caret(2), Key(VK_FIELD_BACK)}, "\x83" "A", 2, 2},
      {"cut takes the selection to the clipboard", TextFieldKind::Edit, "abc",
       {Caret(0), Caret(2, Extend::Yes), Key('X', kCtrl), Key(VK_FIELD_END), Key('V', kCtrl), Key('V', kCtrl)},
       "cabab", 5, 5},
      {"select all then type", TextFieldKind::Memo, "x\r\ny", {Key('A', kCtrl), Type("z")}, "z", 1, 1},
      {"home and end in an edit", TextFieldKind::Edit, "abc", {Key(VK_FIELD_HOME), Key(VK_FIELD_END, kShift)}, "abc", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextField field(c.kind);
    // The cap is set before SetText, so SetText's cut applies; the "longer text is cut" case
    // depends on this order.
    if (c.cap) field.SetCap(c.cap);
    field.SetText(c.text);
    MemoryClipboard clipboard;
    clipboard.text = c.clipboard;
    for (const Op& op : c.ops) op(field, clipboard);
    EXPECT_EQ(field.Text(), c.want_text);
    EXPECT_EQ(field.Caret(), c.want_caret);
    EXPECT_EQ(field.Anchor(), c.want_anchor);
  }
}

TEST(TextField, ReadOnlyMovesSelectsAndCopiesOnly) {
  TTextField field(TextFieldKind::Memo);
  field.SetText("abc");
  field.SetReadOnly(true);
  MemoryClipboard clipboard;
  clipboard.text = "zz";
  // While read-only, deleting keys, Enter and paste change nothing.
  for (std::int32_t vk : {VK_FIELD_BACK, VK_FIELD_DELETE, VK_FIELD_RETURN}) field.Key(vk, {}, clipboard);
  field.Key('V', kCtrl, clipboard);
  EXPECT_FALSE(field.Insert("q"));
  EXPECT_EQ(field.Text(), "abc");
  field.Key(VK_FIELD_LEFT, kShift, clipboard);
  // Shift+Left has selected "c". A cut would remove text, so it leaves the clipboard at "zz",
  // while the copy after it takes "c".
  field.Key('X', kCtrl, clipboard);
  EXPECT_EQ(clipboard.text, "zz");
  field.Key('C', kCtrl, clipboard);
  EXPECT_EQ(clipboard.text, "c");
  EXPECT_EQ(field.Text(), "abc");
}

TEST(TextField, CompositionStaysOutOfTheText) {
  TTextField field(TextFieldKind::Edit);
  field.SetText("ab");
  // Caret 3 falls inside the second character, at bytes 2..3, so it falls back to that character's
  // start, 2.
  field.SetComposition("\x82\xA0\x82\xA2", 3);  // caret inside the second character: its start
  EXPECT_TRUE(field.Composing());
  EXPECT_EQ(field.CompositionCaret(), 2u);
  EXPECT_EQ(field.Text(), "ab");
  field.SetComposition("", 0);
  EXPECT_FALSE(field.Composing());
  field.Insert("\x82\xA0\x82\xA2");
  EXPECT_EQ(field.Text(), "ab\x82\xA0\x82\xA2");
}

// A memo of 10-px characters (20 px for a double-byte one) wrapped at 50 px.
TTextField WrappedMemo(const std::string& text) {
  TTextField field(TextFieldKind::Memo);
  field.SetText(text);
  // Each byte measures 10 px, so a double-byte character measures 20 px.
  field.SetLayout(50, [](std::string_view ch) { return static_cast<std::int32_t>(ch.size() * 10); });
  return field;
}

std::vector<std::string> LineTexts(const TTextField& field) {
  std::vector<std::string> out;
  // A line's start and end are byte offsets into Text, and line breaks fall outside them.
  for (const auto& line : field.Lines()) out.push_back(field.Text().substr(line.start, line.end - line.start));
  return out;
}

TEST(TextField, MemoWrapsAtWidthAfterBlanksAndAtBreaks) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdefgh", {"abcde", "fgh"}},
      {"ab cdefg", {"ab ", "cdefg"}},                            // after the blank
      {"abcde fg", {"abcde ", "fg"}},                            // an overflowing blank hangs
      {"\x82\xA0\x82\xA0\x82\xA0", {"\x82\xA0\x82\xA0", "\x82\xA0"}},  // never inside a character
      {"ab\r\ncd\r\n", {"ab", "cd", ""}},
      {"a\nb\rc", {"a", "b", "c"}},                              // lone breaks still break
      {"", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LineTexts(WrappedMemo(c.text)), c.lines);
  }
}

TEST(TextField, MemoLineAndPageMovesKeepTheColumn) {
  // The down moves keep the original x of 30 rather than the shorter lines' ends. "fgh" ends at 8,
  // "xy" ends at 12 (after "abcdefgh", CR LF, "xy"), and "12345" starts at 14, so x 30 lands at
  // 17.
  TTextField field = WrappedMemo("abcdefgh\r\nxy\r\n12345");  // lines: abcde / fgh / xy / 12345
  MemoryClipboard clipboard;
  field.PlaceCaret(3, Extend::No);  // after "abc": x = 30
  field.Key(VK_FIELD_DOWN, {}, clipboard);
  EXPECT_EQ(field.Caret(), 8u);  // the end of "fgh"
  field.Key(VK_FIELD_DOWN, {}, clipboard);
  EXPECT_EQ(field.Caret(), 12u);  // the end of "xy"
  field.Key(VK_FIELD_DOWN, {}, clipboard);
  EXPECT_EQ(field.Caret(), 17u);  // back at x = 30 in "12345"
  field.SetPageLines(2);
  // With two page lines, Shift+PageUp moves from the fourth line to the second, "fgh", and keeps x
  // 30, whose end is at 8. The anchor stays at 17.
  field.Key(VK_FIELD_PRIOR, kShift, clipboard);
  EXPECT_EQ(field.Caret(), 8u);
  EXPECT_EQ(field.Anchor(), 17u);
  field.Key(VK_FIELD_HOME, {}, clipboard);
  EXPECT_EQ(field.Caret(), 5u);  // the start of the wrapped line "fgh"
}

// Edits keep the incremental layout equal to a layout made from scratch.
TEST(TextField, IncrementalLayoutMatchesAFreshOne) {
  // A fixed seed makes any failing step reproducible.
  std::mt19937 random(7);
  TTextField field = WrappedMemo("");
  MemoryClipboard clipboard;
  // The pieces include a lone CR, a lone LF and a single trailing byte, so edits create and break
  // up line endings and characters.
  const char* pieces[] = {"a", " ", "\x82\xA0", "\r\n", "\r", "\n", "xyz w", "\x95"};
  for (int step = 0; step < 2000; ++step) {
    const unsigned r = random() % 10;
    if (r < 6) field.Insert(pieces[random() % std::size(pieces)]);
    else if (r < 8) field.DeleteBack();
    else field.PlaceCaret(random() % (field.Text().size() + 1), random() % 2 ? Extend::Yes : Extend::No);
    // A layout rebuilt from the current text serves as the reference after every step.
    TTextField fresh = WrappedMemo(field.Text());
    ASSERT_EQ(LineTexts(field), LineTexts(fresh)) << "step " << step;
  }
}

// Random operations over CP932 and broken bytes: the caret and the anchor always sit on
// character starts, and the text never passes the cap.
TEST(TextField, CaretAndAnchorStayOnCharacterStarts) {
  for (TextFieldKind kind : {TextFieldKind::Edit, TextFieldKind::Memo}) {
    std::mt19937 random(kind == TextFieldKind::Edit ? 11 : 12);
    TTextField field(kind);
    field.SetCap(64);
    // Wrapping at 40 px with 7 px per byte puts frequent wrap points inside random text.
    field.SetLayout(40, [](std::string_view ch) { return static_cast<std::int32_t>(ch.size() * 7); });
    MemoryClipboard clipboard;
    const std::int32_t keys[] = {VK_FIELD_BACK, VK_FIELD_DELETE, VK_FIELD_LEFT, VK_FIELD_RIGHT, VK_FIELD_HOME,
                                 VK_FIELD_END,  VK_FIELD_UP,     VK_FIELD_DOWN, VK_FIELD_PRIOR, VK_FIELD_NEXT,
                                 VK_FIELD_RETURN, 'A', 'C', 'X', 'V'};
    for (int step = 0; step < 5000; ++step) {
      const unsigned r = random() % 4;
      if (r == 0) {
        // Up to 4 arbitrary bytes, which include control bytes and broken double-byte sequences.
        std::string bytes(random() % 5, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        field.Insert(bytes);
      } else if (r == 1) {
        field.Key(keys[random() % std::size(keys)], {random() % 2 == 0, random() % 3 == 0}, clipboard);
      } else if (r == 2) {
        // Offsets up to one past the end are drawn, so out-of-range placement is exercised too.
        field.PlaceCaret(random() % (field.Text().size() + 2), random() % 2 ? Extend::Yes : Extend::No);
      } else {
        std::string bytes(random() % 8, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        clipboard.text = bytes;
      }
      // Where the characters start, walked from the front.
      std::vector<bool> starts(field.Text().size() + 1, false);
      // Stepping by CharLengthAt from offset 0 marks every character start; the end offset is
      // marked separately as valid.
      for (std::size_t at = 0; at < field.Text().size(); at += field.CharLengthAt(at)) starts[at] = true;
      starts[field.Text().size()] = true;
      // The cap is 64, as set above.
      ASSERT_LE(field.Text().size(), 64u);
      ASSERT_TRUE(starts[field.Caret()]) << "step " << step;
      ASSERT_TRUE(starts[field.Anchor()]) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace kest
