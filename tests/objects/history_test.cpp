// The backlog and the read marks: old-style and new-style entering, what a box is given to show
// again, the limit on entries, page names stored once, and both save forms at every version.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "objects/history/new_history.h"
#include "objects/history/read_list.h"

namespace kest {
namespace {

// The box's 640 and 160 come back as the last two fields of every old-style source below, so an
// old entry keeps the size of the box that showed it.
const HistoryBox kBox{"MesBox", 640, 160};
// An all-default layout makes a committed page enter the backlog old-style, one entry per page.
const HistoryLayout kNoLayout{};
// Font height 26, layout 400 wide and 100 high, line spacing 4: pages 26 high take 30.
const HistoryLayout kLayout{26, 1, 2, 400, 100, 4};

// A page layout that answers `pages` pages of `height` for every text command, with consecutive
// line numbers, and none for the file "missing.kpg".
struct FakeLayout {
  // Every text command is laid out as `pages` spans of `height` pixels each. A height of 96 plus
  // the layout's spacing of 4 fills a 100-high entry exactly.
  std::int32_t pages = 1;
  std::int32_t height = 26;
  // Each file the backlog asked about, in order, so a test can tell whether the layout was
  // consulted, and when.
  std::vector<std::string> asked;

  // The lambda holds `this`, so the FakeLayout must outlive every backlog built from it.
  // FilledBacklog therefore takes it by reference, and its callers keep it alive.
  HistoryPageLayout Fn() {
    return [this](const std::string& file, std::int32_t, std::int32_t first, std::int32_t, const std::string&,
                  const HistoryLayout&) -> std::optional<std::vector<PageSpan>> {
      asked.push_back(file);
      if (file == "missing.kpg") return std::nullopt;
      std::vector<PageSpan> spans;
      // Page p covers lines first+10p to first+10p+9. With first 100, page 1 is 110..119, the item
      // the second test reads back.
      for (std::int32_t p = 0; p < pages; ++p) spans.push_back({height, first + p * 10, first + p * 10 + 9});
      return spans;
    };
  }
};

// Setting and committing under the same box name enters the page at once, through whatever layout
// function the backlog was built with.
void Enter(TKestNewHistory& history, const std::string& file, std::int32_t command, std::int32_t page_index,
           const HistoryLayout& layout, std::int32_t first_line = 0, const std::string& extra = {}) {
  history.SetPending(kBox, {file, extra, page_index, first_line, -1, command}, layout);
  history.CommitPending(kBox.name);
}

TEST(Backlog, WithoutALayoutEachPageIsAnOldEntryAndThreeAreSelected) {
  TKestNewHistory history;
  Enter(history, "a.kpg", 3, 0, kNoLayout);
  Enter(history, "A.KPG", 3, 1, kNoLayout);  // the same file: stored once, ignoring case
  Enter(history, "b.kpg", 7, 0, kNoLayout);
  Enter(history, "b.kpg", 9, 2, kNoLayout);
  // No layout was ever given, so the backlog stays old-style and its size is counted in entries,
  // not pixels: four pages give 4.
  EXPECT_FALSE(history.NewStyle());
  EXPECT_EQ(history.EntryCount(), 4u);
  EXPECT_EQ(history.TotalSize(), 4);
  // The second entry repeats the first entry's file, ignoring case, so it stores an empty name and
  // OldPageFile looks back to recover it.
  EXPECT_EQ(history.OldEntries()[1].page_file, "");
  EXPECT_EQ(history.OldPageFile(1), "a.kpg");

  // Selecting entries 0 to 2 gives full sources: each one names its file again, even where the
  // stored name is empty.
  const HistorySelection shown = history.Select(0, 3);
  EXPECT_FALSE(shown.new_style);
  const std::vector<THistoryOldData> expected{
      {"a.kpg", 3, 0, 640, 160}, {"a.kpg", 3, 1, 640, 160}, {"b.kpg", 7, 0, 640, 160}};
  EXPECT_EQ(shown.sources, expected);
}

TEST(Backlog, PagesShareAnEntryWhileTheyFitTheLayoutHeight) {
  FakeLayout fake{.pages = 4, .height = 26, .asked = {}};
  TKestNewHistory history(fake.Fn());
  // Four 26-high pages take 30 each. Three make 90, which fits the height of 100; the fourth would
  // make 120, so it opens a second entry.
  Enter(history, "a.kpg", 5, 0, kLayout, 100, "extra");
  ASSERT_TRUE(history.NewStyle());
  EXPECT_FALSE(history.HasPending());
  ASSERT_EQ(history.EntryCount(), 2u);
  EXPECT_EQ(history.Entries()[0].Count(), 3u);
  EXPECT_EQ(history.Entries()[1].Count(), 1u);
  EXPECT_EQ(history.Entries()[0].Total, 90);
  // Pixels of both entries: 90 plus 30.
  EXPECT_EQ(history.TotalSize(), 120);
  EXPECT_EQ(history.Entries()[0].Item(1), (HistItem{"", 5, 110, 119, 30, "extra"}));
  // The second entry's item relies on the first entry's name.
  EXPECT_EQ(history.Entries()[1].PageFiles[0], "");
  EXPECT_EQ(history.Entries().EffectivePageFile(1, 0), "a.kpg");

  // Pixels 45 to 95 touch the items starting at 30, 60 and 90, the last one from the second entry.
  // The scroll base is the first chosen item's start minus the start: 30 - 45 = -15.
  const HistorySelection shown = history.Select(45, 50);
  ASSERT_TRUE(shown.new_style);
  ASSERT_EQ(shown.items.Count(), 3u);
  EXPECT_EQ(shown.items.FirstLines, (std::vector<std::int32_t>{110, 120, 130}));
  EXPECT_EQ(shown.scroll_base, -15);
  // The copy's total is the sum of the three chosen items, 3 times 30.
  EXPECT_EQ(shown.items.Total, 90);
  // The copy starts with an effective name, and every item reads back the same file.
  for (std::size_t i = 0; i < shown.items.Count(); ++i) EXPECT_EQ(shown.items.EffectivePageFile(i), "a.kpg");
}

TEST(Backlog, SelectionHoldsStartAndCountToTheBacklog) {
  FakeLayout fake{.pages = 4, .height = 26, .asked = {}};
  TKestNewHistory pixels(fake.Fn());
  Enter(pixels, "a.kpg", 5, 0, kLayout);  // items at 0, 30, 60, 90; 120 in all
  struct Case {
    std::int32_t start, count;
    std::vector<std::int32_t> first_lines;
    std::int32_t scroll_base;
  };
  // A range in pixels chooses every item it overlaps. scroll_base is the first chosen item's start
  // minus the clamped start, for example 90 - 100 = -10.
  const Case cases[] = {
      {-10, 30, {0}, 0},                // a negative start is 0; 0..30 ends exactly at item 1's end
      {0, 31, {0, 10}, 0},              // one pixel into item 2
      {100, 50, {30}, -10},             // the count is held to 120 - 100
      {119, 1000, {30}, -29},           //
      {0, 1000, {0, 10, 20, 30}, 0},    // all of it
      {120, 5, {}, 0},                  // at the end: nothing
      {10, 0, {}, 0},                   // a count below 1: nothing
      {10, -4, {}, 0},                  //
  };
  for (const Case& c : cases) {
    // Each case starts from the same backlog, so Select leaves it unchanged.
    const HistorySelection shown = pixels.Select(c.start, c.count);
    EXPECT_EQ(shown.items.FirstLines, c.first_lines) << c.start << "," << c.count;
    EXPECT_EQ(shown.scroll_base, c.scroll_base) << c.start << "," << c.count;
  }

  // Without a layout the same clamping works in entries: start and count pick entry indexes within
  // the four entries.
  TKestNewHistory pages;
  for (std::int32_t i = 0; i < 4; ++i) Enter(pages, "p.kpg", 1, i, kNoLayout);
  struct OldCase {
    std::int32_t start, count;
    std::vector<std::int32_t> page_indexes;
  };
  // A start of -1 is taken as 0, and a start at the end or a count of 0 yields no sources.
  const OldCase old_cases[] = {{2, 10, {2, 3}}, {-1, 2, {0, 1}}, {4, 1, {}}, {1, 0, {}}};
  for (const OldCase& c : old_cases) {
    std::vector<std::int32_t> indexes;
    for (const THistoryOldData& source : pages.Select(c.start, c.count).sources) {
      indexes.push_back(source.page_index);
      EXPECT_EQ(source.page_file, "p.kpg");  // every source names its file, the later ones too
    }
    EXPECT_EQ(indexes, c.page_indexes) << c.start << "," << c.count;
  }
}

TEST(Backlog, TheEleventhEntryDropsTheOldestAndItsSuccessorKeepsTheName) {
  TKestNewHistory old_style;
  // HistoryMax caps the number of entries; committing an eleventh removes the first.
  old_style.HistoryMax = 10;
  for (std::int32_t i = 0; i < 11; ++i) Enter(old_style, "same.kpg", 1, i, kNoLayout);
  ASSERT_EQ(old_style.EntryCount(), 10u);
  // The dropped entry was page 0. Its successor had stored an empty name and now holds "same.kpg"
  // itself, since no entry precedes it.
  EXPECT_EQ(old_style.OldEntries()[0].page_index, 1);
  EXPECT_EQ(old_style.OldEntries()[0].page_file, "same.kpg");
  EXPECT_EQ(old_style.Select(0, 1).sources.at(0).page_file, "same.kpg");

  FakeLayout fake{.pages = 1, .height = 96, .asked = {}};  // one page fills an entry
  TKestNewHistory new_style(fake.Fn());
  new_style.HistoryMax = 10;
  for (std::int32_t i = 0; i < 10; ++i) Enter(new_style, "same.kpg", 1, 0, kLayout, i * 100);
  EXPECT_EQ(new_style.EntryCount(), 10u);
  Enter(new_style, "same.kpg", 1, 0, kLayout, 1000);
  ASSERT_EQ(new_style.EntryCount(), 10u);
  EXPECT_EQ(new_style.Entries()[0].FirstLines[0], 100);
  EXPECT_EQ(new_style.Entries()[0].PageFiles[0], "same.kpg");
  EXPECT_EQ(new_style.Entries()[1].PageFiles[0], "");
  EXPECT_EQ(new_style.TotalSize(), 1000);
}

TEST(Backlog, PendingPageIsEnteredOnlyByItsBoxAndAMissingFileIsDropped) {
  FakeLayout fake;
  TKestNewHistory history(fake.Fn());
  history.SetPending(kBox, {"missing.kpg", "", 0, 0, -1, 2}, kLayout);
  // A commit from a different box leaves the page pending and does not call the layout.
  history.CommitPending("OtherBox");
  EXPECT_TRUE(history.HasPending());
  EXPECT_TRUE(fake.asked.empty());
  history.CommitPending("mesbox");  // box names ignore case
  EXPECT_FALSE(history.HasPending());
  // The matching commit asks the layout once. Its nullopt drops the page without an entry, and the
  // pending page is still cleared.
  EXPECT_EQ(fake.asked, std::vector<std::string>{"missing.kpg"});
  EXPECT_EQ(history.EntryCount(), 0u);
  history.CommitPending(kBox.name);  // nothing pending any more
  EXPECT_EQ(fake.asked.size(), 1u);

  // A layout registered after the first new-style entry no longer changes the backlog's.
  Enter(history, "a.kpg", 1, 0, kLayout);
  // This page is laid out with the backlog's kLayout and fits in the first entry (30 + 30 = 60,
  // within 100), so the count stays 1.
  Enter(history, "a.kpg", 2, 0, kNoLayout);
  EXPECT_EQ(history.Layout(), kLayout);
  EXPECT_EQ(history.EntryCount(), 1u);

  int resets = 0;
  history.SetParsedCommandReset([&resets] { ++resets; });
  // Clear empties the entries and the totals and calls the registered reset once.
  history.Clear();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(history.EntryCount(), 0u);
  EXPECT_EQ(history.TotalSize(), 0);
  // Empty again, the next page's layout decides the style.
  Enter(history, "a.kpg", 1, 0, kNoLayout);
  EXPECT_FALSE(history.NewStyle());
  EXPECT_EQ(history.TotalSize(), 1);
}

TEST(Backlog, ANewStyleBacklogWithoutAPageLayoutSaysSo) {
  TKestNewHistory history;
  history.SetPending(kBox, {"a.kpg", "", 0, 0, -1, 1}, kLayout);
  // A backlog built without a page-layout function throws std::logic_error, instead of entering
  // the page, when a page with a non-empty layout is committed.
  EXPECT_THROW(history.CommitPending(kBox.name), std::logic_error);
}

// A backlog with old entries (entered before a layout was registered), new entries with extra
// texts, and a pending page.
TKestNewHistory FilledBacklog(FakeLayout& fake) {
  TKestNewHistory history(fake.Fn());
  Enter(history, "old.kpg", 4, 0, kNoLayout);
  Enter(history, "old.kpg", 4, 1, kNoLayout);
  Enter(history, "other.kpg", 6, 0, kNoLayout);
  // With two 26-high pages per command, a.kpg adds 60 pixels and b.kpg's first page brings the
  // entry to 90. Its second page would make 120, so it starts a second entry; this gives the first
  // entry the extra texts x1, x1, x2.
  Enter(history, "a.kpg", 5, 0, kLayout, 0, "x1");
  Enter(history, "b.kpg", 8, 0, kLayout, 40, "x2");
  // The limit is set after the entries and trims none of them, but the save forms carry it.
  history.HistoryMax = 7;
  // Box2 never commits, so this pending page travels through every save form.
  history.SetPending({"Box2", 300, 90}, {"c.kpg", "pending extra", 3, 12, 20, 9}, kLayout);
  return history;
}

Bytes Save(const TKestNewHistory& history, std::int32_t version) {
  ByteWriter out;
  history.SaveToStream(out, version);
  return out.Take();
}

TEST(BacklogStream, RoundTripsAtEachVersion) {
  FakeLayout fake{.pages = 2, .height = 26, .asked = {}};
  const TKestNewHistory original = FilledBacklog(fake);
  ASSERT_EQ(original.OldEntries().size(), 3u);
  ASSERT_EQ(original.Entries().Count(), 2u);

  // At 124 and 134 the load consumes every byte, compares equal, and saves back to identical
  // bytes.
  for (const std::int32_t version : {124, 134}) {
    TKestNewHistory loaded;
    const Bytes bytes = Save(original, version);
    ByteReader in(bytes);
    loaded.LoadFromStream(in, version);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(loaded == original) << version;
    EXPECT_EQ(Save(loaded, version), Save(original, version));
  }

  // From 113 to 123: no extra texts, everything else kept.
  TKestNewHistory at120;
  // Version 120 keeps the layout, limit, line numbers, totals and old entries but writes no extra
  // texts, so they load as empty strings.
  const Bytes bytes120 = Save(original, 120);
  ByteReader in120(bytes120);
  at120.LoadFromStream(in120, 120);
  EXPECT_TRUE(in120.AtEnd());
  EXPECT_EQ(at120.Layout(), kLayout);
  EXPECT_EQ(at120.HistoryMax, 7);
  ASSERT_EQ(at120.Entries().Count(), 2u);
  EXPECT_EQ(at120.Entries()[0].FirstLines, original.Entries()[0].FirstLines);
  EXPECT_EQ(original.Entries()[0].ExtraTexts, (std::vector<std::string>{"x1", "x1", "x2"}));
  EXPECT_EQ(at120.Entries()[0].ExtraTexts, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(at120.Entries()[1].Total, original.Entries()[1].Total);
  EXPECT_EQ(at120.OldEntries(), original.OldEntries());
  EXPECT_EQ(Save(at120, 120), Save(original, 120));

  // Below 113: only the old entries and the pending page; a backlog that held new entries loses
  // them and its layout.
  TKestNewHistory at112 = FilledBacklog(fake);
  // at112 starts full so the load shows what it replaces: a version-112 load calls the reset once
  // and clears the new entries, the layout and the limit.
  int resets = 0;
  at112.SetParsedCommandReset([&resets] { ++resets; });
  const Bytes bytes112 = Save(original, 112);
  ByteReader in112(bytes112);
  at112.LoadFromStream(in112, 112);
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(in112.AtEnd());
  EXPECT_EQ(at112.Entries().Count(), 0u);
  EXPECT_EQ(at112.Layout(), HistoryLayout{});
  EXPECT_FALSE(at112.NewStyle());
  EXPECT_EQ(at112.HistoryMax, 0);
  EXPECT_EQ(at112.OldEntries(), original.OldEntries());
  // With only old entries left, the size is their count again, 3.
  EXPECT_EQ(at112.TotalSize(), 3);
  EXPECT_TRUE(at112.HasPending());
  EXPECT_EQ(Save(at112, 112), Save(original, 112));
}

TEST(BacklogStream, ReadsTheColumnsAndTheDiscardedStringOfOldSaves) {
  ByteWriter bytes;
  // At 112 the stream opens with a string the load reads and discards. Then come the entry count
  // and the entries as columns: names (empty meaning the previous name), commands, page indexes,
  // then width and height pairs, and last the pending page.
  bytes.LString("ignored");
  bytes.I32(2);
  bytes.LString("one.kpg");
  bytes.LString("");
  bytes.I32(10);
  bytes.I32(11);
  bytes.I32(0);
  bytes.I32(1);
  for (const std::int32_t v : {640, 160, 320, 80}) bytes.I32(v);
  bytes.LString("p.kpg");
  bytes.I32(12);
  bytes.I32(2);
  bytes.I32(500);
  bytes.I32(100);
  bytes.LString("Box");

  TKestNewHistory history;
  ByteReader in(bytes.Data());
  history.LoadFromStream(in, 112);
  EXPECT_TRUE(in.AtEnd());
  const std::vector<THistoryOldData> expected{{"one.kpg", 10, 0, 640, 160}, {"", 11, 1, 320, 80}};
  EXPECT_EQ(history.OldEntries(), expected);
  // Selecting entry 1 alone still names its file, recovered from entry 0.
  EXPECT_EQ(history.Select(1, 1).sources.at(0).page_file, "one.kpg");
  EXPECT_TRUE(history.HasPending());

  // The same backlog written at 112 has the same layout, with an empty leading string.
  const Bytes written = Save(history, 112);
  // A saved leading empty string is a 4-byte length of zero, while "ignored" took 4 + 7 = 11
  // bytes. Past those prefixes the two streams are equal.
  EXPECT_EQ(Bytes(written.begin() + 4, written.end()), Bytes(bytes.Data().begin() + 11, bytes.Data().end()));
}

TEST(BacklogStream, CutOrOversizedStreamsRaiseFormatErrorsAndLeaveTheBacklog) {
  FakeLayout fake{.pages = 2, .height = 26, .asked = {}};
  const TKestNewHistory original = FilledBacklog(fake);
  for (const std::int32_t version : {112, 120, 124}) {
    const Bytes whole = Save(original, version);
    // Every proper prefix of a valid save, from empty to one byte short, must raise FormatError.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      TKestNewHistory history = FilledBacklog(fake);
      ByteReader in(ByteSpan(whole.data(), size), "save.dat");
      EXPECT_THROW(history.LoadFromStream(in, version), FormatError) << version << " cut at " << size;
      // A failed load leaves the backlog it was called on exactly as before, so loading is all or
      // nothing.
      EXPECT_TRUE(history == original);
    }
  }

  // A count far beyond the bytes left names the stream and the offset.
  ByteWriter huge;
  huge.I32(0x10000000);
  ByteReader in(huge.Data(), "save.dat");
  TKestNewHistory history;
  try {
    history.LoadFromStream(in, 124);
    ADD_FAILURE() << "no error";
  } catch (const FormatError& error) {
    EXPECT_EQ(error.Source(), "save.dat");
    // The offset is 4, just past the count that was read.
    EXPECT_EQ(error.Offset(), 4u);
  }
  // So does a negative item count inside a record.
  Bytes record = Save(TKestNewHistory(), 124);
  ByteWriter with_entry;
  // The save of an empty backlog is cut before its last 8 bytes. An entry count of 1 is written in
  // their place, followed by a record whose item count is -1.
  with_entry.Raw(ByteSpan(record.data(), record.size() - 8));  // up to the entry count
  with_entry.I32(1);
  with_entry.I32(-1);
  with_entry.I32(0);
  with_entry.LString("");
  ByteReader bad(with_entry.Data(), "save.dat");
  EXPECT_THROW(history.LoadFromStream(bad, 124), FormatError);
}

// Marks are kept per file. IsRead takes the file, command and page, while SetReadPending takes the
// box, file, page and command.
TEST(ReadMarks, APageIsMarkedOnceAndOnlyByTheBoxThatShowedIt) {
  TKestReadList marks;
  EXPECT_FALSE(marks.IsRead("a.kpg", 3, 0));
  marks.SetReadPending("MesBox", "a.kpg", 0, 3);
  marks.CommitRead("OtherBox");
  EXPECT_FALSE(marks.IsRead("a.kpg", 3, 0));
  marks.CommitRead("MESBOX");
  EXPECT_TRUE(marks.IsRead("A.kpg", 3, 0));  // page files ignore case
  EXPECT_FALSE(marks.IsRead("a.kpg", 3, 1));
  // Command and page swapped name a different mark, so it is not read.
  EXPECT_FALSE(marks.IsRead("a.kpg", 0, 3));
  // A matching commit clears the pending mark.
  EXPECT_TRUE(marks.Pending().page_file.empty());

  // The same page shown again: stored once, and the pending mark stays.
  marks.SetReadPending("MesBox", "a.kpg", 0, 3);
  marks.CommitRead("MesBox");
  ASSERT_EQ(marks.Items().Count(), 1u);
  EXPECT_EQ(marks.Items()[0].Commands.size(), 1u);
  EXPECT_EQ(marks.Pending().page_file, "a.kpg");

  // A second page of a.kpg joins the same item, while b.kpg starts another.
  marks.SetReadPending("MesBox", "a.kpg", 1, 3);
  marks.CommitRead("MesBox");
  marks.SetReadPending("MesBox", "b.kpg", 0, 1);
  marks.CommitRead("MesBox");
  EXPECT_EQ(marks.Items().Count(), 2u);
  EXPECT_EQ(marks.Items()[0].Pages, (std::vector<std::int32_t>{0, 1}));

  // Clear drops every mark and the pending one.
  marks.Clear();
  EXPECT_EQ(marks.Items().Count(), 0u);
  EXPECT_FALSE(marks.IsRead("a.kpg", 3, 0));
  EXPECT_TRUE(marks.Pending().page_file.empty());
}

Bytes SaveMarks(const TKestReadList& marks) {
  ByteWriter out;
  marks.SaveToStream(out);
  return out.Take();
}

TEST(ReadMarks, StreamRoundTripsAndOldVersionsReadNothing) {
  TKestReadList marks;
  for (const auto& [file, page, command] :
       std::vector<std::tuple<std::string, int, int>>{{"a.kpg", 0, 3}, {"a.kpg", 2, 3}, {"b.kpg", 1, 7}}) {
    marks.SetReadPending("MesBox", file, page, command);
    marks.CommitRead("MesBox");
  }
  marks.SetReadPending("Box2", "c.kpg", 4, 5);
  // The pending mark from Box2 is not committed and is saved as it is.
  const Bytes bytes = SaveMarks(marks);

  ByteWriter expected;
  expected.I32(2);
  expected.LString("a.kpg");
  expected.I32(2);
  for (const std::int32_t v : {3, 3, 0, 2}) expected.I32(v);  // the commands, then the pages
  expected.LString("b.kpg");
  expected.I32(1);
  expected.I32(7);
  expected.I32(1);
  expected.LString("c.kpg");
  expected.I32(5);
  expected.I32(4);
  expected.LString("Box2");
  // The layout is the file count, then for each file its name, pair count, commands column and
  // pages column. The pending file, command, page and box come last.
  EXPECT_EQ(bytes, expected.Data());

  TKestReadList loaded;
  // A mark committed before loading, which the load must throw away.
  loaded.SetReadPending("X", "x.kpg", 1, 1);
  loaded.CommitRead("X");
  ByteReader in(bytes);
  loaded.LoadFromStream(in, 100);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(loaded.IsRead("x.kpg", 1, 1));  // reading first clears
  EXPECT_TRUE(loaded.IsRead("a.kpg", 3, 2));
  EXPECT_TRUE(loaded.IsRead("b.kpg", 7, 1));
  // ReadMark fields run file, command, page, box, the same order as in the stream.
  EXPECT_EQ(loaded.Pending(), (ReadMark{"c.kpg", 5, 4, "Box2"}));
  EXPECT_EQ(SaveMarks(loaded), bytes);
  loaded.CommitRead("Box2");
  EXPECT_TRUE(loaded.IsRead("c.kpg", 5, 4));

  ByteReader old(bytes);
  // Versions below 100 read no bytes, yet still leave the list empty with no pending mark.
  loaded.LoadFromStream(old, 99);
  EXPECT_EQ(old.Position(), 0u);
  EXPECT_EQ(loaded.Items().Count(), 0u);
  EXPECT_TRUE(loaded.Pending().page_file.empty());
}

TEST(ReadMarks, BadStreamsRaiseFormatErrors) {
  auto with = [](auto build) {
    ByteWriter out;
    build(out);
    return out.Take();
  };
  // Each case breaks the read-list layout at a different point: a count, a name length, a pair
  // column, or the pending mark, which must always be present.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"negative page count", with([](ByteWriter& o) { o.I32(-1); })},
      {"page count past the end", with([](ByteWriter& o) { o.I32(3); o.LString("a"); o.I32(0); })},
      {"name past the end", with([](ByteWriter& o) { o.I32(1); o.I32(100); o.Raw(std::string_view("abcd")); })},
      {"pair count past the end",
       with([](ByteWriter& o) { o.I32(1); o.LString("a"); o.I32(2); o.I32(1); o.I32(1); o.I32(1); })},
      {"negative pair count", with([](ByteWriter& o) { o.I32(1); o.LString("a"); o.I32(-2); })},
      {"no pending mark", with([](ByteWriter& o) { o.I32(0); })},
      {"pending mark cut", with([](ByteWriter& o) { o.I32(0); o.LString("p"); o.I32(1); o.I32(2); })},
  };
  for (const auto& c : cases) {
    TKestReadList marks;
    ByteReader in(c.bytes, "save.dat");
    EXPECT_THROW(marks.LoadFromStream(in, 100), FormatError) << c.what;
  }
}

}  // namespace
}  // namespace kest
