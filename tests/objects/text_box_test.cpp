// The edit and memo fields in the scene: keys and their PR_ONNOTIFY, typed text, compositions,
// the clipboard between fields, placement and focus, the overlay's look, and the save streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "picture_fixture.h"

namespace kest {
namespace {

using testing::PictureScene;

class TextBoxes : public ::testing::Test {
 protected:
  TextBoxes() : pics_(200, 150) {}

  TKestBaseList& list() { return pics_.scene.list; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) pics_.scene.RunFrame();
  }

  TKestTextBox& Field(std::uint8_t kind, const std::string& name, std::map<std::uint8_t, PropValue> more = {}) {
    std::map<std::uint8_t, PropValue> values = {{PR_NAME, name},
                                                {PR_PARENT, std::string()},
                                                {PR_LEFT, std::int32_t{10}},
                                                {PR_TOP, std::int32_t{10}},
                                                {PR_WIDTH, std::int32_t{120}},
                                                {PR_HEIGHT, std::int32_t{kind == LT_MEMO ? 60 : 16}},
                                                {PR_ONNOTIFY, std::string("p:" + name)}};
    for (auto& [id, value] : more) values[id] = value;
    auto& field = pics_.Create<TKestTextBox>(kind, values);
    Frames(1);  // placed
    return field;
  }

  // The arguments of every queued PR_ONNOTIFY, then the queue cleared.
  std::vector<std::vector<std::string>> Notified() {
    std::vector<std::vector<std::string>> out;
    TTimerList& events = list().Events();
    for (std::size_t i = 0; i < events.Count(); ++i)
      if (events[i].EventId == PR_ONNOTIFY) out.push_back(events[i].Args);
    events.Clear();
    return out;
  }

  PictureScene pics_;
};

TEST_F(TextBoxes, EnterIsSwallowedByAnEditAndBreaksAMemoLine) {
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string("ab")}});
  edit.FieldKeyDown(13);
  edit.FieldKeyDown(27);  // Escape: the edit's too
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string("ab")));
  EXPECT_EQ(Notified(), (std::vector<std::vector<std::string>>{{"13", "ab"}, {"27", "ab"}}));
  TKestTextBox& memo = Field(LT_MEMO, "notes", {{PR_TEXT, std::string("ab")}});
  memo.FieldKeyDown(13);
  EXPECT_EQ(GetProp(memo, PR_TEXT), PropValue(std::string("ab\r\n")));
  EXPECT_EQ(Notified(), (std::vector<std::vector<std::string>>{{"13", "ab"}}));
}

TEST_F(TextBoxes, EachKeyNotifiesWithTheTextBeforeIt) {
  TKestTextBox& edit = Field(LT_EDIT, "name");
  edit.FieldKeyDown(65);
  edit.FieldText("a");
  edit.FieldKeyUp(65);
  edit.FieldKeyDown(8);
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string()));
  EXPECT_EQ(Notified(), (std::vector<std::vector<std::string>>{{"65", ""}, {"8", "a"}}));
}

TEST_F(TextBoxes, CompositionStaysOutOfTheTextUntilCommitted) {
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string("x")}});
  edit.FieldComposition("\x82\xA9\x82\xC8", 4);  // "かな"
  edit.FieldKeyDown(65);                         // the input method's key: no notify
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string("x")));
  EXPECT_TRUE(Notified().empty());
  edit.FieldText("\x89\xBC");  // committed as "仮"
  edit.FieldComposition("", 0);
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string("x\x89\xBC")));
  EXPECT_FALSE(edit.Field().Composing());
}

TEST_F(TextBoxes, CopyInOneFieldPastesIntoAnother) {
  TKestTextBox& a = Field(LT_EDIT, "a", {{PR_TEXT, std::string("hello")}});
  TKestTextBox& b = Field(LT_MEMO, "b", {{PR_TOP, std::int32_t{40}}});
  a.FieldKeyDown(17);  // Ctrl
  a.FieldKeyDown('A');
  a.FieldKeyDown('C');
  a.FieldKeyUp(17);
  b.FieldKeyDown(17);
  b.FieldKeyDown('V');
  EXPECT_EQ(GetProp(b, PR_TEXT), PropValue(std::string("hello")));
  EXPECT_EQ(list().Clipboard().Get(), "hello");
}

TEST_F(TextBoxes, ReadOnlyAndPausedFields) {
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string("abc")}, {PR_READONLY, true}});
  edit.FieldText("z");
  edit.FieldKeyDown(8);
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string("abc")));
  EXPECT_EQ(GetProp(edit, PR_HANDLEKEY), PropValue(true));
  SetProp(edit, PR_READONLY, false);
  SetProp(edit, PR_PAUSED, true);
  edit.FieldText("z");
  EXPECT_EQ(GetProp(edit, PR_TEXT), PropValue(std::string("abc")));
  EXPECT_FALSE(edit.CaretShown());
}

TEST_F(TextBoxes, PlacementFollowsTheActiveScreenAndTakesTheFocus) {
  std::vector<Rect> starts;
  int stops = 0;
  list().SetTextInputHook([&](std::optional<Rect> caret) {
    if (caret) starts.push_back(*caret);
    else ++stops;
  });
  // Placing a shown field gives it the focus, and the text input starts at its caret.
  TKestTextBox& shown = Field(LT_EDIT, "shown");
  EXPECT_TRUE(shown.Placed());
  EXPECT_EQ(list().FocusedField(), &shown);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].left, 10);
  // A field on the inactive screen is hidden and takes no keys.
  TKestTextBox& other = Field(LT_EDIT, "other", {{PR_PARENT, std::string("BASE1")}});
  EXPECT_FALSE(other.Placed());
  EXPECT_EQ(list().FocusedField(), &shown);
  // After a flip it shows and takes the focus; the first field's input stops.
  list().FlipScreens(1, 0, false, ForceFlip::Yes, 0, 0);
  Frames(1);
  EXPECT_TRUE(other.Placed());
  EXPECT_FALSE(shown.Placed());
  EXPECT_EQ(list().FocusedField(), &other);
  EXPECT_GE(stops, 1);
  // A hidden parent hides it.
  TKestBox& box = pics_.scene.Box("holder", {0, 0, 50, 50}, 0x00FF00, &list().Screen(1));
  SetProp(other, PR_PARENT, std::string("holder"));
  SetProp(box, PR_VISIBLE, false);
  Frames(1);
  EXPECT_FALSE(other.Placed());
  EXPECT_EQ(list().FocusedField(), nullptr);
  SetProp(box, PR_VISIBLE, true);
  Frames(1);
  EXPECT_TRUE(other.Placed());
  EXPECT_EQ(list().FocusedField(), &other);
  // Destroying the focused field clears the focus; the next frame finds another.
  list().MarkPendingDelete(other);
  Frames(1);
  EXPECT_EQ(list().FocusObject(), nullptr);
  EXPECT_TRUE(list().RefocusNeeded());
  Frames(1);
  EXPECT_FALSE(list().RefocusNeeded());
  EXPECT_EQ(list().TextInputField(), kNoObject);
}

TEST_F(TextBoxes, OverlayLook) {
  pics_.scene.Box("under", {0, 0, 200, 150}, 0x0000FF, nullptr);
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string("abcd")}, {PR_PRIORITY, std::int32_t{-5}}});
  Frames(1);
  // White for -1 over the box, even though the box is above it in the scene's order.
  EXPECT_EQ(pics_.scene.WindowPixel(100, 20), 0xFFFFFFu);
  EXPECT_EQ(pics_.scene.WindowPixel(5, 5), 0xFF0000u);
  // Without glyphs each byte is half the em (6 px): the caret after "abcd" is at x = 10 + 24.
  EXPECT_TRUE(edit.CaretShown());
  EXPECT_EQ(edit.CaretRect().left, 34);
  EXPECT_EQ(pics_.scene.WindowPixel(34, 12), 0x000000u);
  // The caret blinks every 500 ms of the frame clock.
  Frames(32);
  EXPECT_FALSE(edit.CaretShown());
  EXPECT_EQ(pics_.scene.WindowPixel(34, 12), 0xFFFFFFu);
  // A selection shows on the highlight blue (0x00BBGGRR 0xD77800).
  edit.Field().PlaceCaret(0, Extend::No);
  edit.Field().PlaceCaret(2, Extend::Yes);
  SetProp(edit, PR_COLOR, std::int32_t{0x00FFFF});  // any write repaints
  Frames(1);
  EXPECT_EQ(pics_.scene.WindowPixel(13, 20), 0x0078D7u);
  EXPECT_EQ(pics_.scene.WindowPixel(30, 20), 0xFFFF00u);
  std::string where;
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint(&where)) << where;
}

TEST_F(TextBoxes, ScrollingKeepsTheCaretInViewAndTheWheelMovesAMemo) {
  // Without glyphs a byte is 6 px: 40 of them are 240 px in a 120-px edit.
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string(40, 'a')}});
  EXPECT_EQ(edit.TextScrollX(), 240 - 119);
  EXPECT_EQ(edit.CaretRect().left, 10 + 119);
  edit.FieldKeyDown(36);  // Home
  EXPECT_EQ(edit.TextScrollX(), 0);
  // Ten lines in a memo five lines high: three lines a notch, no further than the last page.
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += i ? "\r\nx" : "x";
  TKestTextBox& memo = Field(LT_MEMO, "notes", {{PR_TEXT, lines}, {PR_TOP, std::int32_t{40}}});
  EXPECT_EQ(memo.TopLine(), 5);  // the caret at the end is in view
  memo.Wheel(false);
  EXPECT_EQ(memo.TopLine(), 2);
  memo.Wheel(false);
  EXPECT_EQ(memo.TopLine(), 0);
  memo.Wheel(true);
  memo.Wheel(true);
  memo.Wheel(true);
  EXPECT_EQ(memo.TopLine(), 5);
}

TEST_F(TextBoxes, ACompositionEndsWhenTheFieldLosesTheKeys) {
  TKestTextBox& a = Field(LT_EDIT, "a");
  a.FieldComposition("\x82\xA9", 2);
  Field(LT_EDIT, "b", {{PR_TOP, std::int32_t{40}}});  // placed: it takes the focus
  Frames(1);
  EXPECT_FALSE(a.Field().Composing());
  EXPECT_EQ(GetProp(a, PR_TEXT), PropValue(std::string()));
}

TEST_F(TextBoxes, AClickPutsTheCaretAndADragSelects) {
  // Without glyphs a byte is 6 px: "abcdef" from x = 10, the double-byte character 12 px.
  TKestTextBox& other = Field(LT_EDIT, "other", {{PR_TOP, std::int32_t{60}}});
  TKestTextBox& edit = Field(LT_EDIT, "name", {{PR_TEXT, std::string("ab\x82\xA0" "cdef")}});
  list().SetFocus(&other);
  list().MouseMoved(30, 15);  // in the double-byte character (x 22..33), nearer its end
  Frames(1);
  list().MouseButtons(true, false);
  Frames(1);
  EXPECT_EQ(list().FocusObject(), &edit);
  EXPECT_EQ(edit.Field().Caret(), 4u);
  list().MouseMoved(45, 15);  // dragged near the end of "d" (x 40..45)
  Frames(1);
  list().MouseReleased();
  Frames(1);
  EXPECT_EQ(edit.Field().Anchor(), 4u);
  EXPECT_EQ(edit.Field().Caret(), 6u);
  EXPECT_EQ(edit.Field().SelectedText(), "cd");
}

// ---------------------------------------------------------------- save streams

TEST(TextBoxStreams, EditAndMemoRoundTrip) {
  PictureScene from(200, 150), to(200, 150);
  const auto make = [&](std::uint8_t kind, const std::string& name, std::int32_t top) {
    return &from.Create<TKestTextBox>(
        kind, {{PR_NAME, name}, {PR_PARENT, std::string()}, {PR_TOP, top}, {PR_WIDTH, std::int32_t{100}},
               {PR_HEIGHT, std::int32_t{40}}, {PR_TEXT, std::string("\x96\xBC\x91\x4F")},
               {PR_FONTNAME, std::string("face")}, {PR_FONTHEIGHT, std::int32_t{-20}},
               {PR_FONTSTYLE, std::int32_t{3}}, {PR_FONTCOLOR, std::int32_t{0x123456}},
               {PR_COLOR, std::int32_t{0x00EEDD}}, {PR_READONLY, true}, {53, std::int32_t{2}},
               {PR_ONNOTIFY, std::string("p:" + name)}});
  };
  make(LT_EDIT, "edit", 0);
  make(LT_MEMO, "memo", 50);
  ByteWriter out;
  from.scene.list.SaveToStream(out, 134);
  const Bytes bytes = out.Take();
  ByteReader in(bytes, "save.dat");
  to.scene.list.LoadFromStream(in, 134);
  EXPECT_EQ(in.Remaining(), 0u);
  for (const char* name : {"edit", "memo"}) {
    SCOPED_TRACE(name);
    auto* field = dynamic_cast<TKestTextBox*>(to.scene.list.FindControl(name));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->Placed());
    EXPECT_EQ(GetProp(*field, PR_TEXT), PropValue(std::string("\x96\xBC\x91\x4F")));
    EXPECT_EQ(GetProp(*field, PR_FONTNAME), PropValue(std::string("face")));
    EXPECT_EQ(GetProp(*field, PR_FONTHEIGHT), PropValue(std::int32_t{20}));
    EXPECT_EQ(GetProp(*field, PR_FONTSTYLE), PropValue(std::int32_t{3}));
    EXPECT_EQ(GetProp(*field, PR_FONTCOLOR), PropValue(std::int32_t{0x123456}));
    EXPECT_EQ(GetProp(*field, PR_COLOR), PropValue(std::int32_t{0x00EEDD}));
    EXPECT_EQ(GetProp(*field, PR_READONLY), PropValue(true));
    EXPECT_EQ(GetProp(*field, PR_ONNOTIFY), PropValue(std::string(std::string("p:") + name)));
    EXPECT_EQ(GetProp(*field, 53), PropValue(std::int32_t{field->IsMemo() ? 2 : 0}));
    EXPECT_EQ(field->Field().Caret(), 4u);
  }
}

}  // namespace
}  // namespace kest
