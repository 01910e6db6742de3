// The message commands run by the interpreter over a real scene list: TextIns waiting on its
// box, its kept state, FormatHist, CallHist's range and the defaults MesNew gives a box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/cp932.h"
#include "objects/message/mes.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "scenario/command_run.h"
#include "scenario/command_types.h"
#include "scenario/interpreter_fixture.h"

namespace kest::testing {
namespace {

using ::testing::IsEmpty;

class MessageScript : public InterpreterOn<TKestBaseList> {
 protected:
  MessageScript() : InterpreterOn(320, 240) { scene_.Messages().glyphs = &glyphs_; }

  TKestMes& Box(const std::string& name) {
    auto* box = dynamic_cast<TKestMes*>(scene_.FindComponent(name));
    if (box == nullptr) throw std::runtime_error("no message box named " + name);
    return *box;
  }
  // How many times the trace shows a command of the given page line in each frame, by frame.
  std::vector<int> TraceCountsPerFrame(const std::string& line_text) const {
    std::map<std::string, int> per_stamp;
    std::vector<std::string> order;
    for (const std::string& line : trace_.lines) {
      const std::string stamp = line.substr(0, 8);
      if (line.find(line_text) == std::string::npos) continue;
      if (per_stamp[stamp]++ == 0) order.push_back(stamp);
    }
    std::vector<int> counts;
    for (const std::string& stamp : order) counts.push_back(per_stamp[stamp]);
    return counts;
  }

  TFontPixelManager glyphs_{MakeFakeRasterizer()};
};

// Two pages: the command stays while the box plays (the first page is not the last, then the
// second is revealed at 16 ms a character), runs once a frame while it waits, and moves on once
// the box has shown everything.
TEST_F(MessageScript, TextInsWithTheWaitFlagStaysWhileItsBoxPlaysAndGivesTheFrameUp) {
  Load({{"start.ksb",
         "VarNew after, type: int, value: -1\n"
         "MesNew PR_NAME: \"mes\", PR_WIDTH: 240, PR_HEIGHT: 30, PR_FONTHEIGHT: 24, PR_TEXTDELAY: 256\n"
         "TextIns \"あ<CLEAR>いうえ\", box: \"mes\", wait: TRUE\n"
         "Calc after = @TickCount\n"},
        {"next.ksb", "SetProp \"mes\", PR_INDEX, 1\n"}});
  Frames(5);
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(Int("after"), -1) << "the first page is not the last: the box still plays";
  EXPECT_TRUE(AsBool(GetProp(Box("mes"), PR_PLAYING)));
  Queue("next.ksb");
  Frames(20);
  EXPECT_FALSE(AsBool(GetProp(Box("mes"), PR_PLAYING)));
  EXPECT_GT(Int("after"), 5 * 16);
  for (const int count : TraceCountsPerFrame("start.ksb(3)")) EXPECT_EQ(count, 1);
}

TEST_F(MessageScript, TextInsWithoutItsBoxOrWithoutWaitingMovesOnAtOnce) {
  Load({{"start.ksb",
         "VarNew steps, type: int, value: 0\n"
         "TextIns \"あ\", box: \"nobody\", wait: TRUE\n"
         "Calc steps = steps + 1\n"
         "MesNew PR_NAME: \"mes\", PR_WIDTH: 240, PR_HEIGHT: 30\n"
         "TextIns \"あいうえお\", box: \"mes\"\n"
         "Calc steps = steps + 1\n"}});
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(Int("steps"), 2);
  EXPECT_TRUE(AsBool(GetProp(Box("mes"), PR_PLAYING)));
}

// The kept state is the box's name, the wait flag and (in blocks of version 100) whether
// events are held; blocks begin with "kest" and the version's three digits.
TEST_F(MessageScript, TextInsKeepsItsStateThroughItsSavedForm) {
  const CommandBehavior& behavior = BehaviorOf(FindCommandSpec("TextIns")->id);
  ASSERT_NE(behavior.new_run, nullptr);
  ByteWriter fields;
  fields.LString(cp932::FromUtf8("メッセージ"));
  fields.Bool(true);
  fields.Bool(true);
  const Bytes state = fields.Take();
  Bytes block = {'k', 'e', 's', 't', '1', '0', '0'};
  block.insert(block.end(), state.begin(), state.end());
  const std::unique_ptr<TCommandRun> run = LoadCommandState(behavior, block);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->HoldsEvents());
  ByteWriter again;
  run->SaveState(again);
  EXPECT_EQ(again.Take(), state);
  // A block without its header is of version 0, which keeps no events flag.
  EXPECT_FALSE(LoadCommandState(behavior, Bytes(state.begin(), state.end() - 1))->HoldsEvents());
}

TEST_F(MessageScript, FormatHistCopiesTheBoxsSixLayoutValuesInOrder) {
  Load({{"start.ksb",
         "MesNew PR_NAME: \"log\", PR_WIDTH: 300, PR_HEIGHT: 120, PR_FONTHEIGHT: 20, PR_FONTBORDER: 2, "
         "PR_FONTSHADOW: 3, PR_LINESPACE: 5\n"
         "FormatHist \"log\"\n"
         "FormatHist \"nobody\"\n"}});
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(params_.Values().history_layout, (std::array<std::int32_t, 6>{20, 2, 3, 300, 120, 5}));
}

TEST_F(MessageScript, MesNewGivesItsBoxTheDefaultSizeAndSpeed) {
  Load({{"start.ksb", "MesNew PR_NAME: \"mes\"\n"}});
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(AsInt(GetProp(Box("mes"), PR_FONTHEIGHT)), 16);
  EXPECT_EQ(AsInt(GetProp(Box("mes"), PR_TEXTDELAY)), 256);
}

// Old-style backlog (no layout registered): entries count pages; CallHist holds its range to
// them, so a start past the end shows nothing and a negative one starts at the first page.
TEST_F(MessageScript, CallHistHoldsItsRangeToTheBacklog) {
  Load({{"start.ksb",
         "MesNew PR_NAME: \"mes\", PR_WIDTH: 240, PR_HEIGHT: 30, PR_TEXTDELAY: 0\n"
         "MesNew PR_NAME: \"log\", PR_TOP: 100, PR_WIDTH: 240, PR_HEIGHT: 100, PR_TEXTDELAY: 0\n"
         "TextIns \"あ\", box: \"mes\", source: TRUE, wait: TRUE\n"
         "TextIns \"い\", box: \"mes\", source: TRUE, wait: TRUE\n"
         "TextClr \"mes\"\n"
         "CallHist \"log\", 5, 3\n"},
        {"first.ksb", "CallHist \"log\", -4, 99\n"},
        {"clear.ksb", "ClrHist\nCallHist \"log\", 0, 1\n"}});
  Frames(20);  // each page waits a few frames for its reveal
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(scene_.TextHistory().TotalSize(), 2);
  EXPECT_EQ(Box("log").PageCount(), 0);
  Queue("first.ksb");
  Frame();
  EXPECT_EQ(AsStr(GetProp(Box("log"), PR_TEXT)), cp932::FromUtf8("あ\r\nい"));
  Queue("clear.ksb");
  Frame();
  EXPECT_EQ(scene_.TextHistory().TotalSize(), 0);
  EXPECT_EQ(AsStr(GetProp(Box("log"), PR_TEXT)), cp932::FromUtf8("あ\r\nい")) << "an empty backlog shows nothing new";
}

}  // namespace
}  // namespace kest::testing
