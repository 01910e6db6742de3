// The message box: content, page starts, the reveal's events, pause, links, saves.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "message_scene.h"

namespace kest {
namespace {

using testing::MessageScene;
using testing::SceneHarness;
using testing::Sjis;

// A scene whose boxes read text commands from a table, evaluate VARs from a table, and keep
// read marks in a set.
struct MesScene : MessageScene {
  // Read marks keyed as (page, command, index); only commit_read adds to this set, and is_read
  // looks marks up here.
  std::set<std::tuple<std::string, std::int32_t, std::int32_t>> read;
  // The mark offered by the last set_read_pending call, held until commit_read moves it into read.
  // A later offer replaces it.
  std::optional<std::tuple<std::string, std::int32_t, std::int32_t>> pending_read;

  MesScene() {
    MessageServices& services = scene.list.Messages();
    // The text_delay hook answers 50 whatever it is asked.
    services.text_delay = [] { return 50; };
    // Only the expression "count" has a value ("7"); any other VAR evaluates to nullopt.
    services.evaluate = [](const TWdOpeVar& var) -> std::optional<std::string> {
      if (var.expression == "count") return std::string("7");
      return std::nullopt;
    };
    services.is_read = [this](const std::string& page, std::int32_t command, std::int32_t index) {
      return read.count({page, command, index}) > 0;
    };
    // The hook receives the index before the command, but the tuple is stored as (page, command,
    // index) to match is_read's key order.
    services.set_read_pending = [this](const std::string&, const std::string& page, std::int32_t index,
                                       std::int32_t command) { pending_read = std::tuple{page, command, index}; };
    // The string argument is ignored; with nothing pending, this only resets.
    services.commit_read = [this](const std::string&) {
      if (pending_read) read.insert(*pending_read);
      pending_read.reset();
    };
  }

  // Font height 24, so each fake glyph here moves the caret by 24, as the tests' caret checks rely
  // on.
  TKestMes& Box(const std::string& name, Rect r = {10, 10, 250, 110}) { return MakeBox(name, r, 24); }

  // The queued entries of one event, their arguments joined by "|".
  std::vector<std::string> Queued(std::uint8_t id) const {
    std::vector<std::string> found;
    // The const_cast lets this const helper reach Events() through the harness's list.
    const TTimerList& events = const_cast<SceneHarness&>(scene).list.Events();
    for (std::size_t i = 0; i < events.Count(); ++i) {
      if (events[i].EventId != id) continue;
      std::string args;
      // The first argument is added without a separator: {"a","b"} gives "a|b", and an event with
      // no arguments gives "", as the PR_ONPLAYEND check expects.
      for (const std::string& arg : events[i].Args) args += (args.empty() ? "" : "|") + arg;
      found.push_back(args);
    }
    return found;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.RunFrame();
  }
};

TEST(MessageBox, OnePageTextStartsWaitsForItsHandlerAndEndsOnce) {
  MesScene s;
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_ONPLAYSTART, std::string("start"));
  SetProp(box, PR_ONPLAYEND, std::string("end"));
  SetProp(box, PR_TEXT, Sjis("あいう"));
  // Setting PR_TEXT queues the start handler at once; its argument "0" says the page was not read
  // before.
  EXPECT_EQ(s.Queued(PR_ONPLAYSTART), (std::vector<std::string>{"0"}));
  EXPECT_EQ(AsInt(GetProp(box, PR_INDEX)), 0);
  EXPECT_EQ(AsInt(GetProp(box, PR_COUNT)), 1);
  // Nothing is revealed while the start handler waits.
  s.Frames(20);
  EXPECT_EQ(AsInt(GetProp(box, PR_CARETX)), 0);
  EXPECT_TRUE(AsBool(GetProp(box, PR_PLAYING)));
  // Clearing the queue is what lets the reveal go on.
  s.scene.list.Events().Clear();  // the interpreter took the handler
  s.Frames(30);
  EXPECT_EQ(s.Queued(PR_ONPLAYEND), (std::vector<std::string>{""}));
  EXPECT_FALSE(AsBool(GetProp(box, PR_PLAYING)));
  // 72 is three characters at 24 each.
  EXPECT_EQ(AsInt(GetProp(box, PR_CARETX)), 72);
  s.Frames(10);
  // Ten more frames after the end raise no second PR_ONPLAYEND.
  EXPECT_EQ(s.Queued(PR_ONPLAYEND).size(), 1u);
  EXPECT_EQ(AsStr(GetProp(box, PR_TEXT)), Sjis("あいう"));
}

TEST(MessageBox, ASecondShowingOfARecordedPageSaysItWasRead) {
  MesScene s;
  s.commands[{"main", 3}] = Sjis("あい");
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_ONPLAYSTART, std::string("start"));
  // The third field marks the text as recorded; the page's text comes from the commands table
  // under ("main", 3).
  box.InsertText({"main", 3, true, false});
  EXPECT_EQ(s.Queued(PR_ONPLAYSTART), (std::vector<std::string>{"0"}));
  s.scene.list.Events().Clear();
  s.Frames(30);
  box.InsertText({"main", 3, true, false});
  // After the first showing ran its course, the same recorded page reports "1", so its read mark
  // reached the read set in between.
  EXPECT_EQ(s.Queued(PR_ONPLAYSTART), (std::vector<std::string>{"1"}));
  // Text that is not recorded is never called read.
  s.scene.list.Events().Clear();
  box.InsertText({"main", 3, false, false});
  // The mark for ("main", 3) is still in read, yet an unrecorded insert reports "0".
  EXPECT_EQ(s.Queued(PR_ONPLAYSTART), (std::vector<std::string>{"0"}));
}

TEST(MessageBox, TextPausedHoldsTheRevealAtItsCharacter) {
  MesScene s;
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_TEXT, Sjis("あいうえおかきくけこ"));
  s.Frames(10);
  const std::int32_t caret = AsInt(GetProp(box, PR_CARETX));
  EXPECT_GT(caret, 0);
  // Ten characters at 24 each would put the caret at 240, so a caret between 0 and 240 means the
  // reveal is partway.
  EXPECT_LT(caret, 240);
  SetProp(box, PR_TEXTPAUSED, true);
  s.Frames(20);
  EXPECT_EQ(AsInt(GetProp(box, PR_CARETX)), caret);
  SetProp(box, PR_TEXTPAUSED, false);
  s.Frames(1);
  // Unpausing does not make up for the paused time: this frame leaves the caret unchanged.
  EXPECT_EQ(AsInt(GetProp(box, PR_CARETX)), caret);  // the first frame after spends no time
  s.Frames(4);
  // Four more frames advance exactly one character of 24.
  EXPECT_EQ(AsInt(GetProp(box, PR_CARETX)), caret + 24);
}

TEST(MessageBox, WithCaptureLinkOnlyALinkTakesTheClick) {
  MesScene s;
  // The box below covers the whole 320×240 scene, so any click not taken by the message box
  // reaches its PR_ONLBTNDOWN.
  TKestBox& below = s.scene.Box("below", {0, 0, 320, 240}, 0x202020);
  SetProp(below, PR_ONLBTNDOWN, std::string("below"));
  TKestMes& box = s.Box("mes", {0, 0, 240, 100});
  SetProp(box, PR_CAPTURELINK, true);
  SetProp(box, PR_ONLINK, std::string("link"));
  // With no delay, the whole text, link included, is shown within the four frames before the
  // clicks.
  SetProp(box, PR_TEXTDELAY, 0);
  SetProp(box, PR_TEXT, Sjis("あい<A HREF=\"goto\\nmore\">うえ</A>"));
  s.Frames(4);
  // A click on plain text goes through to the box below.
  s.scene.list.MouseMoved(10, 10);
  s.Frames(1);
  s.scene.list.MouseButtons(true, false);
  s.Frames(1);
  s.scene.list.MouseReleased();
  s.Frames(1);
  EXPECT_EQ(s.Queued(PR_ONLBTNDOWN).size(), 1u);
  EXPECT_TRUE(s.Queued(PR_ONLINK).empty());
  s.scene.list.Events().Clear();
  // On the link: PR_ONLINK with the link's text, then its target's lines; the click is taken.
  s.scene.list.MouseMoved(60, 10);
  s.Frames(1);
  s.scene.list.MouseButtons(true, false);
  s.Frames(1);
  s.scene.list.MouseReleased();
  s.Frames(1);
  // The HREF value is split at its "\n", so the target's lines "goto" and "more" follow the link
  // text.
  EXPECT_EQ(s.Queued(PR_ONLINK), (std::vector<std::string>{Sjis("うえ") + "|goto|more"}));
  EXPECT_TRUE(s.Queued(PR_ONLBTNDOWN).empty());
}

TEST(MessageBox, PropertiesAndDefaults) {
  MesScene s;
  // Created by kind alone, without MakeBox, so the checks below see the box's own defaults.
  auto& fresh = static_cast<TKestMes&>(*s.scene.list.CreateByKind(LT_MES));
  EXPECT_EQ(AsInt(GetProp(fresh, PR_FONTHEIGHT)), 16);
  EXPECT_EQ(AsInt(GetProp(fresh, PR_TEXTDELAY)), 256);
  EXPECT_EQ(AsInt(GetProp(fresh, PR_INDEX)), -1);
  EXPECT_FALSE(AsBool(GetProp(fresh, PR_PLAYING)));
  SetProp(fresh, PR_ANTIALIAS, true);
  EXPECT_TRUE(AsBool(GetProp(fresh, PR_ANTIALIAS)));
  // Turning antialias on sets the word's SmoothLevel to 3; turning it off sets it to 0.
  EXPECT_EQ(fresh.Word().SmoothLevel, 3);
  SetProp(fresh, PR_ANTIALIAS, false);
  EXPECT_EQ(fresh.Word().SmoothLevel, 0);

  TKestMes& box = s.Box("mes", {0, 0, 240, 50});
  // Each <CLEAR> starts a new page: two clears give three pages.
  SetProp(box, PR_TEXT, Sjis("あ<CLEAR>い<CLEAR>う"));
  EXPECT_EQ(AsInt(GetProp(box, PR_COUNT)), 3);
  // -1, 3 (equal to the count) and 99 all fall outside 0..2 and leave the index at 0.
  for (const std::int32_t invalid : {-1, 3, 99}) {
    SetProp(box, PR_INDEX, invalid);
    EXPECT_EQ(AsInt(GetProp(box, PR_INDEX)), 0) << invalid;
  }
  SetProp(box, PR_INDEX, 2);
  // PR_TEXT gives only the shown page's text.
  EXPECT_EQ(AsStr(GetProp(box, PR_TEXT)), Sjis("う"));
  // Not the last page, or still revealing: playing.
  SetProp(box, PR_INDEX, 0);
  EXPECT_TRUE(AsBool(GetProp(box, PR_PLAYING)));
}

TEST(MessageBox, VarValuesShowAndTheEventsOfTheRevealAreRaised) {
  MesScene s;
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_ONNOTIFY, std::string("notify"));
  SetProp(box, PR_ONPLAYING, std::string("playing"));
  SetProp(box, PR_TEXTDELAY, 0);
  // The VAR is replaced by the evaluate hook's "7", and the EVENT's value is split at "\n" into
  // the PR_ONNOTIFY arguments.
  SetProp(box, PR_TEXT, Sjis("n=<VAR NAME=count><EVENT VALUE=\"a\\nb\">!"));
  s.Frames(6);
  EXPECT_EQ(AsStr(GetProp(box, PR_TEXT)), "n=7!");
  EXPECT_EQ(s.Queued(PR_ONNOTIFY), (std::vector<std::string>{"a|b"}));
  std::string revealed;
  // Each PR_ONPLAYING event carries a piece of the revealed text; joined in queue order, they give
  // the whole shown text.
  for (const std::string& text : s.Queued(PR_ONPLAYING)) revealed += text;
  EXPECT_EQ(revealed, "n=7!");
}

TEST(MessageBox, AVarThatRewritesItsOwnBoxIsIgnored) {
  MesScene s;
  TKestMes& box = s.Box("mes");
  // The hook rewrites the box while its own VAR is being evaluated; the checks below expect these
  // nested changes to leave no trace.
  s.scene.list.Messages().evaluate = [&](const TWdOpeVar&) -> std::optional<std::string> {
    SetProp(box, PR_TEXT, std::string("replaced"));
    box.InsertText({"main", 1, true, false});
    return std::string("v");
  };
  SetProp(box, PR_TEXT, Sjis("a<VAR NAME=x>b"));
  EXPECT_EQ(AsInt(GetProp(box, PR_COUNT)), 1);
  EXPECT_EQ(AsStr(GetProp(box, PR_TEXT)), "avb");
}

TEST(MessageBox, TheCacheKeepsFourPagesOfSixteenCommands) {
  TMesDataCacheList cache;
  int loads = 0;
  // Counts each miss; every load hands back a new empty word.
  const auto load = [&](const std::string&, std::int32_t) {
    ++loads;
    return std::make_unique<TVxWord>();
  };
  // Five pages of seventeen commands make 85 loads, each a miss; afterwards four pages of sixteen
  // commands are kept.
  for (int page = 0; page < 5; ++page)
    for (int command = 0; command < 17; ++command) cache.Find("page" + std::to_string(page), command, load);
  EXPECT_EQ(cache.PageCount(), 4u);
  EXPECT_EQ(cache.CommandCount(0), 16u);
  EXPECT_EQ(loads, 85);
  // Names ignore case; a hit loads nothing, the page dropped first loads again.
  cache.Find("PAGE4", 16, load);
  EXPECT_EQ(loads, 85);
  // page0 was the first page dropped, so asking for it loads again: 86.
  cache.Find("page0", 0, load);
  EXPECT_EQ(loads, 86);
  // When the loader returns null, Find returns nullptr.
  EXPECT_EQ(cache.Find("page0", 99, [](const std::string&, std::int32_t) { return std::unique_ptr<TVxWord>(); }),
            nullptr);
}

Bytes Saved(const TKestMes& box) {
  ByteWriter out;
  box.SaveToStream(out, 134);
  return out.Take();
}

TEST(MessageBox, ASaveRebuildsTheTextFromItsPage) {
  MesScene s;
  s.commands[{"main", 2}] = Sjis("あいうえお<CLEAR>かきく");
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_ONPLAYSTART, std::string("start"));
  box.InsertText({"main", 2, true, false});
  s.scene.list.Events().Clear();
  s.Frames(8);
  // Turning to the second page, then four frames, leaves the save in the middle of that page's
  // reveal.
  SetProp(box, PR_INDEX, 1);
  s.scene.list.Events().Clear();
  s.Frames(4);
  const Bytes saved = Saved(box);
  const TWdPage shown = *box.ShownPage();
  // Freed so that the loaded box can take the name "mes".
  s.scene.list.Free(box.Id());  // the loaded box takes its name

  auto& loaded = static_cast<TKestMes&>(*s.scene.list.CreateByKind(LT_MES));
  ByteReader in(saved, "save");
  loaded.LoadFromStream(in, 134, 0);
  // The load reads exactly the bytes the save wrote.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(AsInt(GetProp(loaded, PR_INDEX)), 1);
  EXPECT_EQ(AsInt(GetProp(loaded, PR_COUNT)), 2);
  EXPECT_EQ(AsStr(GetProp(loaded, PR_TEXT)), Sjis("かきく"));
  // The reveal goes on where it stood, and loading raised no page start.
  EXPECT_TRUE(s.Queued(PR_ONPLAYSTART).empty());
  const TWdPage* restored = loaded.ShownPage();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->reveal.row, shown.reveal.row);
  EXPECT_EQ(restored->reveal.cell, shown.reveal.cell);
  std::vector<std::int32_t> before, after;
  for (const TWdCell& cell : shown.rows[0].cells) before.push_back(cell.opacity);
  for (const TWdCell& cell : restored->rows[0].cells) after.push_back(cell.opacity);
  EXPECT_EQ(after, before);
  // Not every cell is at full opacity 255, so the save was taken mid-reveal and the restored
  // opacities really were carried over.
  EXPECT_NE(before, std::vector<std::int32_t>(before.size(), 255));  // saved in the middle of the reveal
  // Saving the loaded box gives the same bytes back.
  EXPECT_EQ(Saved(loaded), saved);

  // The page is gone: the box shows nothing and nothing is raised.
  s.commands.clear();
  auto& orphan = static_cast<TKestMes&>(*s.scene.list.CreateByKind(LT_MES));
  ByteReader again(saved, "save");
  orphan.LoadFromStream(again, 134, 0);
  EXPECT_EQ(AsInt(GetProp(orphan, PR_INDEX)), -1);
  EXPECT_EQ(AsInt(GetProp(orphan, PR_COUNT)), 0);
  EXPECT_TRUE(s.Queued(PR_ONPLAYSTART).empty());
}

TEST(MessageBox, OlderSavesReadTheirOwnFields) {
  MesScene s;
  TKestMes& box = s.Box("mes");
  SetProp(box, PR_CAPTURELINK, true);
  SetProp(box, PR_ONIDLE, std::string("idle"));
  SetProp(box, PR_TEXT, Sjis("あい"));
  // For each version, the save is made and read back at that same version.
  for (const std::int32_t version : {103, 112, 119, 134}) {
    ByteWriter out;
    box.SaveToStream(out, version);
    auto& loaded = static_cast<TKestMes&>(*s.scene.list.CreateByKind(LT_MES));
    ByteReader in(out.Data(), "save");
    loaded.LoadFromStream(in, version, 0);
    EXPECT_TRUE(in.AtEnd()) << version;
    EXPECT_EQ(AsStr(GetProp(loaded, PR_TEXT)), Sjis("あい")) << version;
    // PR_CAPTURELINK survives only in saves of version 120 and later, and PR_ONIDLE only from 104.
    EXPECT_EQ(AsBool(GetProp(loaded, PR_CAPTURELINK)), version >= 120) << version;
    EXPECT_EQ(AsStr(GetProp(loaded, PR_ONIDLE)), version >= 104 ? "idle" : "") << version;
  }
  // Cut short anywhere, a save raises FormatError and never reads past its end.
  const Bytes saved = Saved(box);
  // Truncates the save at 0, 7, 14, … bytes, each short of the whole.
  for (std::size_t cut = 0; cut < saved.size(); cut += 7) {
    auto& loaded = static_cast<TKestMes&>(*s.scene.list.CreateByKind(LT_MES));
    ByteReader in(ByteSpan(saved.data(), cut), "save");
    EXPECT_THROW(loaded.LoadFromStream(in, 134, 0), FormatError) << cut;
  }
}

}  // namespace
}  // namespace kest
