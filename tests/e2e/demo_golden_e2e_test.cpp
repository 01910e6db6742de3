// A golden run of the demo's story along a scripted path: the title screen's はじめから, the
// first pages read, a save into slot 1 from the window's セーブ, the choice made one way and read
// on, the backlog on the wheel, a load of slot 1 from the window's ロード, and the choice made the
// other way. Two runs give the same trace, the same variables and the same screenshots at every
// chosen frame; the path went through both answers, the save and the load.

#include <gmock/gmock.h>

#include "demo_run.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

// Clicks at (320, 60) fall on the scene: they show the rest of a page, then move on. The
// window's buttons lie along its bottom edge; the slots and 戻る on the save screen.
constexpr char kGoldenPath[] =
    "10 click 170 232\n"
    "150 click 320 60\n"
    "190 click 320 60\n"
    // Slot 1 saved from the window's セーブ, then 戻る.
    "230 click 280 456\n"
    "260 click 320 152\n"
    "290 click 492 395\n"
    "320 click 320 60\n"
    "360 click 320 60\n"
    "400 click 320 60\n"
    "440 click 320 60\n"
    "480 click 320 60\n"
    "520 click 320 60\n"
    "560 click 320 60\n"
    // The first answer, うん、一緒に行こう, and its pages.
    "600 click 300 146\n"
    "640 click 320 60\n"
    "680 click 320 60\n"
    "720 click 320 60\n"
    // The backlog: opened by the wheel, scrolled, closed by a click.
    "760 wheel up\n"
    "790 wheel up\n"
    "820 wheel down\n"
    "850 click 320 60\n"
    // Slot 1 loaded from the window's ロード: the story is back before the choice.
    "880 click 356 456\n"
    "910 click 320 152\n"
    "950 click 320 60\n"
    "990 click 320 60\n"
    "1030 click 320 60\n"
    "1070 click 320 60\n"
    "1110 click 320 60\n"
    "1150 click 320 60\n"
    "1190 click 320 60\n"
    // The other answer, ごめん、今日はやめておく.
    "1230 click 300 186\n"
    "1270 click 320 60\n"
    "1310 click 320 60\n"
    "1350 click 320 60\n";

// The title screen, the first page, the save screen, the menu, the backlog, the load screen and
// the loaded story, the other branch.
constexpr int kShots[] = {5, 120, 270, 590, 800, 900, 960, 1330};

TEST_F(DemoRun, TheGoldenPathRepeatsExactly) {
  std::string traces[2], variables[2], texts[2], pictures[2];
  for (int run = 0; run < 2; ++run) {
    const std::string saves = SaveDir() + "/run" + std::to_string(run);
    std::filesystem::create_directories(saves);
    std::vector<std::string> options = {"--headless", "--frames", "1400", "--seed", "7",
                                        "--date", "2026-04-01T10:00:00", "--save-dir", saves,
                                        "--trace", work_.File("trace.txt"), "--dump-vars", work_.File("vars.txt"),
                                        "--text-out", work_.File("text.txt")};
    for (const int frame : kShots)
      options.push_back("--screenshot"), options.push_back(std::to_string(frame) + ":" + work_.File("shot" + std::to_string(frame) + ".png"));
    const ProgramRun result = RunTitle(options, kGoldenPath);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    traces[run] = ReadText(work_.File("trace.txt"));
    variables[run] = ReadText(work_.File("vars.txt"));
    texts[run] = ReadText(work_.File("text.txt"));
    for (const int frame : kShots) pictures[run] += ReadText(work_.File("shot" + std::to_string(frame) + ".png"));
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(variables[0], variables[1]);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(pictures[0], pictures[1]);

  // Both answers were read: the first answer's page, then, after the load, the other's.
  const std::size_t went = texts[0].find("「うん、行こう。"), stayed = texts[0].find("「ごめん。今日は宿題が");
  ASSERT_NE(went, std::string::npos) << texts[0];
  ASSERT_NE(stayed, std::string::npos) << texts[0];
  EXPECT_LT(went, stayed);
  // The backlog showed the pages read before it.
  EXPECT_THAT(texts[0], HasSubstr("\"box\": \"log_mes\""));
  // One save with its caption (the place and the run's date), one load that went through the
  // save's continue page; the story stands after the second answer.
  EXPECT_THAT(variables[0], HasSubstr("sc_caption\tglobal\tstr\t放課後の教室　4/1 10:00"));
  EXPECT_THAT(variables[0], HasSubstr("sc_saves\tstatus\tint\t1"));
  EXPECT_THAT(variables[0], HasSubstr("sc_loads\tglobal\tint\t1"));
  EXPECT_THAT(variables[0], HasSubstr("sc_choice\tglobal\tint\t1"));
}

}  // namespace
}  // namespace kest::testing
