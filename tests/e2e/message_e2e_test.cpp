// Message boxes in whole titles: text commands, recording, waits, click handlers, links, and
// the text log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "e2e_support.h"
#include "render/image_codec.h"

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

TEST_F(TitleRun, TheReadMarksOfOneRunAreKnownToTheNext) {
  WriteTitle({{"start.kss", R"(VarNew starts, type: str, value: ""
MesNew PR_NAME: "mes", PR_WIDTH: 240, PR_HEIGHT: 60, PR_TEXTDELAY: 0, PR_ONPLAYSTART: "start.ksb:start"
TextIns "あ", box: "mes", source: TRUE, wait: TRUE
TextIns "い", box: "mes", source: TRUE, wait: TRUE
Exit
Label start
Calc starts = starts ++ @ParamStr[0]
)"}});
  Compile();
  const std::vector<std::string> options{"--frames", "20", "--glyphs", "fake", "--save-dir", folder_.File("saves")};
  std::filesystem::create_directories(folder_.File("saves"));
  ProgramRun run = Play(options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("starts"), "00");
  run = Play(options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("starts"), "11");
}

// The backlog with a registered layout: four one-row pages 26 high take 30 each with the
// spacing, and the log box shows pixels 45 to 95 of it (pages two to four, the first cut).
constexpr char kBacklogPage[] = R"(VarNew count, type: int, value: 0
VarNew cleared, type: int, value: -1
MesNew PR_NAME: "mes", PR_WIDTH: 240, PR_HEIGHT: 26, PR_FONTHEIGHT: 26, PR_LINESPACE: 4, PR_TEXTDELAY: 0
MesNew PR_NAME: "log", PR_TOP: 100, PR_WIDTH: 240, PR_HEIGHT: 100, PR_FONTHEIGHT: 26, PR_LINESPACE: 4, PR_TEXTDELAY: 0
FormatHist "log"
TextIns "あ", box: "mes", source: TRUE, wait: TRUE
TextIns "い", box: "mes", source: TRUE, wait: TRUE
TextIns "う", box: "mes", source: TRUE, wait: TRUE
TextIns "え", box: "mes", source: TRUE, wait: TRUE
TextClr "mes"
Calc count = @HistoryCount
CallHist "log", 45, 50
Wait 50
CallHist "log", 500, 10
CallHist "log", -5
Wait 50
ClrHist
Calc cleared = @HistoryCount
)";

TEST_F(TitleRun, TheBacklogKeepsWhatWasReadAndShowsItInABox) {
  WriteTitle({{"start.kss", kBacklogPage}});
  Compile();
  const ProgramRun run = Play({"--frames", "30", "--glyphs", "fake", "--text-out", folder_.File("text.jsonl")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("count"), "120");
  EXPECT_EQ(Value("cleared"), "0");
  const std::vector<std::string> lines = SplitLines(ReadText(folder_.File("text.jsonl")));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_THAT(lines[3], HasSubstr(R"("box": "mes", "page": "start.ksb", "line": 9, "command": 8)"));
  EXPECT_THAT(
      std::vector<std::string>(lines.begin() + 4, lines.end()),
      ElementsAre(
          HasSubstr(R"("box": "log", "page": null, "line": null, "command": null, "index": 0, "count": 1, "source": "history", "text": "い\nう\nえ", "read": false})"),
          HasSubstr(R"("box": "log", "page": null, "line": null, "command": null, "index": 0, "count": 1, "source": "history", "text": "あ", "read": false})")));
}

// The hue of a drawn pixel: the fake glyphs are hatched and smoothed, so a glyph's pixels are
// shades of its colour.
enum class Hue { kGrey, kRed, kGreen, kOther };
Hue HueOf(std::uint32_t argb) {
  const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  if (r == g && g == b) return Hue::kGrey;
  if (g == 0 && b == 0) return Hue::kRed;
  if (r == 0 && b == 0) return Hue::kGreen;
  return Hue::kOther;
}

// With the fake glyphs each character is a hatched box inside its 24-pixel cell: plain text in
// the text colour (white), the link in the link colour (red), and once the pointer rests on
// it, in the hover colour (green).
TEST_F(TitleRun, TheGlyphsLieInTheirCellsAndTheLinkLightsUnderThePointer) {
  WriteTitle({{"start.kss",
               "MesNew PR_NAME: \"mes\", PR_LEFT: 20, PR_TOP: 30, PR_WIDTH: 240, PR_HEIGHT: 60, PR_FONTHEIGHT: 24, "
               "PR_TEXTDELAY: 0, PR_FONTCOLOR: 0xFFFFFF, PR_FONTLINKCOLOR: 0x0000FF, PR_FONTHOVERCOLOR: 0x00FF00\n"
               "TextIns \"あい<A HREF=\\\"t\\\">うえ</A>\", box: \"mes\"\n"
               "Wait 1000\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "20", "--glyphs", "fake", "--screenshot", "5:" + folder_.File("plain.png"),
                               "--screenshot", "15:" + folder_.File("hover.png")},
                              "10 move 80 40\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto load = [&](const std::string& name) {
    const std::string text = ReadText(folder_.File(name));
    return DecodePng(Bytes(text.begin(), text.end()), name);
  };
  struct Shot {
    const char* name;
    Hue link;
  };
  for (const Shot& shot : {Shot{"plain.png", Hue::kRed}, Shot{"hover.png", Hue::kGreen}}) {
    const DecodedImage image = load(shot.name);
    ASSERT_EQ(image.width, 640);
    // Per cell, the pixels of each hue; nothing is drawn outside the four cells of the row.
    std::map<int, std::map<Hue, int>> cells;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 300; ++x) {
        const std::uint32_t colour = image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF;
        if (colour == 0) continue;
        ASSERT_TRUE(x >= 20 && x < 20 + 4 * 24 && y >= 30 && y < 30 + 24)
            << shot.name << ": a pixel outside the cells at " << x << ", " << y;
        ++cells[(x - 20) / 24][HueOf(colour)];
      }
    for (int cell = 0; cell < 4; ++cell) {
      const Hue expected = cell < 2 ? Hue::kGrey : shot.link;
      EXPECT_GT(cells[cell][expected], 20) << shot.name << ", cell " << cell;
      for (const Hue other : {Hue::kGrey, Hue::kRed, Hue::kGreen, Hue::kOther}) {
        if (other != expected) {
          EXPECT_EQ(cells[cell][other], 0) << shot.name << ", cell " << cell << ", hue " << static_cast<int>(other);
        }
      }
    }
  }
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
