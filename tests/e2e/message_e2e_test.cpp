// Message boxes in whole titles: text commands, recording, waits, click handlers, links, and
// the text log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace kest::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kMessagePage[] = R"(VarNew n, type: int, value: 41
VarNew starts, type: str, value: ""
VarNew links, type: str, value: ""
VarNew after, type: int, value: 0
MesNew PR_NAME: "mes", PR_LEFT: 0, PR_TOP: 0, PR_WIDTH: 240, PR_HEIGHT: 60, PR_FONTHEIGHT: 24, PR_TEXTDELAY: 0, PR_ONPLAYSTART: "start.ksb:start", PR_ONLINK: "start.ksb:link"
TextIns "一<VAR NAME=\"n + 1\">二<CLEAR><A HREF=\"target\">リンク</A>", box: "mes", source: TRUE, wait: TRUE
Calc after = @TickCount
Wait 200
TextClr "mes"
Calc n = 1
SetProp "mes", PR_TEXT, "<VAR NAME=\"n\">"
Exit
Label start
Calc starts = starts ++ @ParamStr[0]
Exit
Label next
SetProp "mes", PR_INDEX, 1
Exit
Label link
Calc links = links ++ @ParamStr[0] ++ "/" ++ @ParamStr[1]
)";

TEST_F(TitleRun, TextCommandsShowTheirPagesWaitAndLogTheirText) {
  WriteTitle({{"start.kss", kMessagePage}});
  Compile();
  // The script waits while the box plays its two pages: a handler shows the second at frame 10,
  // and its link is clicked at frame 20.
  const ProgramRun run = Play({"--frames", "40", "--glyphs", "fake", "--text-out", folder_.File("text.jsonl")},
                              "10 event start.ksb:next\n20 click 10 10\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(
      SplitLines(ReadText(folder_.File("text.jsonl"))),
      ElementsAre(
          R"({"frame": 0, "box": "mes", "page": "start.ksb", "line": 6, "command": 5, "index": 0, "count": 2, "source": "command", "text": "一42二", "read": false})",
          R"({"frame": 10, "box": "mes", "page": "start.ksb", "line": 6, "command": 5, "index": 1, "count": 2, "source": "command", "text": "リンク", "read": false})",
          R"({"frame": 28, "box": "mes", "page": null, "line": null, "command": null, "index": 0, "count": 1, "source": "text", "text": "1", "read": false})"));
  EXPECT_EQ(Value("starts"), "000");
  EXPECT_EQ(Value("links"), "リンク/target");
  // The script waited until the second page was shown to the end and its end was reported (frame 15).
  EXPECT_EQ(Value("after"), "256");
}

TEST_F(TitleRun, ReadMarksTellASecondShowingUntilTheyAreCleared) {
  WriteTitle({{"start.kss", R"(VarNew starts, type: str, value: ""
MesNew PR_NAME: "mes", PR_WIDTH: 240, PR_HEIGHT: 60, PR_TEXTDELAY: 0, PR_ONPLAYSTART: "start.ksb:start"
Call show.ksb
Call show.ksb
ClrRead
Call show.ksb
Exit
Label start
Calc starts = starts ++ @ParamStr[0]
)"},
              {"show.kss", "TextIns \"あ\", box: \"mes\", source: TRUE, wait: TRUE\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "60", "--glyphs", "fake"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("starts"), "010");
}

TEST_F(TitleRun, AnUnwritableTextLogEndsTheRunAtStart) {
  WriteTitle({{"start.kss", "Calc 1\n"}});
  Compile();
  const ProgramRun run = Play({"--text-out", folder_.File("no/such/folder/text.jsonl")});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("cannot write the text log"));
}

}  // namespace
}  // namespace kest::testing
