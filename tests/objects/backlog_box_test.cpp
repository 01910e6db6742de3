// The backlog as the scene keeps it: recording boxes enter the pages they leave, laid out again
// at the history layout, and a box shows a range of the backlog (pixels once a layout is
// registered, whole pages before), from the text commands the pages came from.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "message_scene.h"

namespace kest {
namespace {

using testing::MessageScene;
using testing::Sjis;

// A scene whose boxes read text commands from a table and whose backlog and read marks are the
// scene's own.
struct BacklogScene : MessageScene {
  HistoryLayout layout;  // what the history-format command registered
  std::map<std::string, std::int32_t> values{{"n", 5}};

  BacklogScene() {
    MessageServices& services = scene.list.Messages();
    services.text_delay = [] { return 0; };
    services.evaluate = [this](const TWdOpeVar& var) -> std::optional<std::string> {
      const auto it = values.find(var.expression);
      if (it == values.end()) return std::nullopt;
      return std::to_string(it->second);
    };
    services.history_layout = [this] { return layout; };
  }

  TKestMes& Box(const std::string& name, Rect r) {
    TKestMes& box = MakeBox(name, r, 26);
    SetProp(box, PR_LINESPACE, 4);
    SetProp(box, PR_TEXTDELAY, 0);
    return box;
  }

  // Shows each page of the recorded command in turn, then clears the box: every page is left.
  void ReadThrough(TKestMes& box, const std::string& page, std::int32_t command) {
    box.InsertText({page, command, true, false});
    for (std::int32_t i = 1; i < box.PageCount(); ++i) {
      scene.RunFrame();
      SetProp(box, PR_INDEX, i);
    }
    scene.RunFrame();
    box.ClearText();
  }

  TKestNewHistory& History() { return scene.list.TextHistory(); }
  TObjectAccess& Access() { return *scene.list.Objects(); }
};

std::vector<std::int32_t> RowTops(const TKestMes& box) {
  std::vector<std::int32_t> tops;
  if (const TWdPage* page = box.ShownPage())
    for (const TWdRow& row : page->rows) tops.push_back(row.top);
  return tops;
}

TEST(BacklogInScene, PagesAreLaidOutAtTheHistoryLayoutAndARangeOfPixelsIsShown) {
  BacklogScene s;
  s.layout = {26, 0, 0, 240, 100, 4};
  s.commands[{"a.kpg", 3}] = Sjis("あ<BR>い<BR>う<BR>え");
  TKestMes& box = s.Box("mes", {0, 0, 240, 26});  // one row a page
  s.ReadThrough(box, "a.kpg", 3);

  // Four pages 26 high, each taking 30 with the spacing: three share the first entry.
  TKestNewHistory& history = s.History();
  ASSERT_TRUE(history.NewStyle());
  ASSERT_EQ(history.EntryCount(), 2u);
  EXPECT_EQ(history.Entries()[0].Count(), 3u);
  EXPECT_EQ(history.Entries()[0].Heights, (std::vector<std::int32_t>{30, 30, 30}));
  EXPECT_EQ(history.Entries()[0].FirstLines, (std::vector<std::int32_t>{0, 2, 4}));
  EXPECT_EQ(history.Entries()[0].LastLines, (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_EQ(history.Entries()[0].PageFiles, (std::vector<std::string>{"a.kpg", "", ""}));
  EXPECT_EQ(history.TotalSize(), 120);

  TKestMes& log = s.Box("log", {0, 100, 240, 200});
  s.Access().ShowHistory("log", 45, 50, false);
  // Items two to four, the first 15 pixels above the box.
  EXPECT_EQ(RowTops(log), (std::vector<std::int32_t>{-15, 15, 45}));
  EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis("い\r\nう\r\nえ"));
  EXPECT_EQ(log.PageCount(), 1);

  // Ranges the backlog does not hold show nothing; a start below 0 is the start.
  struct Case {
    std::int32_t start, count;
    const char* text;
  };
  for (const Case c : {Case{500, 10, "い\r\nう\r\nえ"}, Case{-5, 1, "あ"}, Case{0, 0, "あ"}, Case{90, 500, "え"}}) {
    s.Access().ShowHistory("log", c.start, c.count, false);
    EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis(c.text)) << c.start << ", " << c.count;
  }
  // A name that is no message box does nothing.
  s.Access().ShowHistory("nobody", 0, 30, false);
  s.Access().ShowHistory("", 0, 30, false);
  EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis("え"));
}

TEST(BacklogInScene, TheValuesAPageShowedAreShownAgain) {
  BacklogScene s;
  s.layout = {26, 0, 0, 240, 100, 4};
  s.commands[{"a.kpg", 0}] = Sjis("<VAR NAME=\"n\">本<BR>次");
  TKestMes& box = s.Box("mes", {0, 0, 240, 26});
  s.ReadThrough(box, "a.kpg", 0);
  ASSERT_EQ(s.History().TotalSize(), 60);
  EXPECT_EQ(s.History().Entries()[0].ExtraTexts[0], "n=5");
  s.values["n"] = 1234;  // the value changed since: the backlog shows what was read
  TKestMes& log = s.Box("log", {0, 100, 240, 200});
  s.Access().ShowHistory("log", 0, 60, false);
  EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis("5本\r\n次"));
  s.Access().ShowHistory("log", 30, 30, false);
  EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis("次"));
}

TEST(BacklogInScene, WithoutALayoutWholePagesAreStackedByBoxHeightOrByTheirText) {
  BacklogScene s;
  for (std::int32_t c = 0; c < 4; ++c) s.commands[{"a.kpg", c}] = Sjis(c % 2 ? "い" : "あ");
  TKestMes& box = s.Box("mes", {0, 0, 240, 40});
  for (std::int32_t c = 0; c < 4; ++c) s.ReadThrough(box, "a.kpg", c);
  ASSERT_FALSE(s.History().NewStyle());
  EXPECT_EQ(s.History().TotalSize(), 4);

  TKestMes& log = s.Box("log", {0, 100, 240, 200});
  struct Case {
    bool flow;
    std::vector<std::int32_t> tops;
  };
  // Recorded boxes were 40 high; a page of text is 26 high and the spacing 4.
  for (const Case& c : {Case{false, {0, 40, 80}}, Case{true, {0, 30, 60}}}) {
    s.Access().ShowHistory("log", 1, 3, c.flow);
    EXPECT_EQ(RowTops(log), c.tops) << c.flow;
    EXPECT_EQ(AsStr(GetProp(log, PR_TEXT)), Sjis("い\r\nあ\r\nい"));
  }
  // Showing the backlog is not itself recorded.
  EXPECT_EQ(s.History().TotalSize(), 4);
}

TEST(BacklogInScene, ClearingAndTheEntryLimitGoThroughTheScene) {
  BacklogScene s;
  s.layout = {26, 0, 0, 240, 26, 4};  // each page its own entry
  for (std::int32_t c = 0; c < 12; ++c) s.commands[{"a.kpg", c}] = Sjis("あ");
  TKestMes& box = s.Box("mes", {0, 0, 240, 26});
  s.History().HistoryMax = 10;
  for (std::int32_t c = 0; c < 11; ++c) s.ReadThrough(box, "a.kpg", c);
  ASSERT_EQ(s.History().EntryCount(), 10u);
  EXPECT_EQ(s.History().Entries()[0].Commands[0], 1);  // the oldest went
  EXPECT_EQ(s.History().Entries()[0].PageFiles[0], "a.kpg");

  s.Access().ClearHistory(false);
  EXPECT_EQ(s.History().TotalSize(), 0);
  EXPECT_EQ(s.History().HistoryMax, 10);
  s.Access().ClearHistory(true);
  EXPECT_EQ(s.History().HistoryMax, 0);
}

TEST(BacklogInScene, TheHistoryFormatOfAnObjectIsItsSixLayoutValues) {
  BacklogScene s;
  TKestMes& box = s.Box("log", {0, 0, 300, 120});
  SetProp(box, PR_FONTBORDER, 2);
  SetProp(box, PR_FONTSHADOW, 3);
  EXPECT_EQ(s.Access().HistoryFormat("log"), (std::array<std::int32_t, 6>{26, 2, 3, 300, 120, 4}));
  EXPECT_EQ(s.Access().HistoryFormat("nobody"), std::nullopt);
}

TEST(ReadMarksInScene, TheStatusBlockRoundTripsAndABadOneLeavesNoMarks) {
  BacklogScene s;
  s.commands[{"a.kpg", 0}] = Sjis("あ");
  TKestMes& box = s.Box("mes", {0, 0, 240, 26});
  box.InsertText({"a.kpg", 0, true, false});
  for (int i = 0; i < 5; ++i) s.scene.RunFrame();
  ASSERT_TRUE(s.scene.list.ReadMarks().IsRead("a.kpg", 0, 0));

  ByteWriter out;
  s.scene.list.SaveReadMarks(out);
  const Bytes block = out.Take();
  std::vector<std::string> notes;
  TKestBaseList other(320, 240);
  other.SetNotice([&](const std::string& note) { notes.push_back(note); });
  ByteReader in(block, "status");
  ASSERT_TRUE(other.LoadReadMarks(in, 103));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(other.ReadMarks().IsRead("A.KPG", 0, 0));
  EXPECT_TRUE(notes.empty());

  // A block cut short: no marks, one note.
  const Bytes cut(block.begin(), block.end() - 3);
  ByteReader short_in(cut, "status");
  EXPECT_FALSE(other.LoadReadMarks(short_in, 103));
  EXPECT_FALSE(other.ReadMarks().IsRead("a.kpg", 0, 0));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("read marks"), std::string::npos);
}

TEST(SceneNotes, NotesMadeBeforeTheLogIsConnectedWaitForIt) {
  TKestBaseList list(64, 64);
  list.Note("early");
  std::vector<std::string> notes;
  list.SetNotice([&](const std::string& note) { notes.push_back(note); });
  list.Note("later");
  EXPECT_EQ(notes, (std::vector<std::string>{"early", "later"}));
}

}  // namespace
}  // namespace kest
