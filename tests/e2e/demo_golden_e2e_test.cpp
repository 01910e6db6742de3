// A golden run of the demo along a scripted path: the title screen's button and a key, the
// message scene read through with the backlog on the wheel, a choice made each way, a save and a
// load, then back. Two runs give the same trace, the same variables and the same screenshots at
// every chosen frame, and the save room shows the caption of the save just made.

#include <gmock/gmock.h>

#include "demo_run.h"

namespace kest::testing {
namespace {

constexpr char kGoldenPath[] =
    "10 click 320 180\n"
    "30 key 32\n"
    // The message scene: a page, the backlog up and down, then clicked through and closed.
    "60 click 400 435\n"
    "100 click 5 240\n"
    "140 wheel up\n"
    "170 wheel down\n"
    "200 click 5 240\n"
    "240 click 5 240\n"
    "280 click 5 240\n"
    "320 click 5 240\n"
    "360 click 5 240\n"
    // The choices: "Bread" from the menu; the scene closed and opened again; "Soup".
    "420 click 590 435\n"
    "480 click 270 136\n"
    "540 click 5 470\n"
    "580 click 590 435\n"
    "640 click 270 80\n"
    "700 click 5 470\n"
    // The save room: S saves slot 1, L loads it, a click goes back.
    "740 click 55 22\n"
    "790 key 83\n"
    "850 key 76\n"
    "920 click 5 240\n";

constexpr int kShots[] = {50, 150, 250, 500, 660, 820, 900, 980};

TEST_F(DemoRun, TheGoldenPathRepeatsExactly) {
  std::string traces[2], variables[2], pictures[2];
  for (int run = 0; run < 2; ++run) {
    std::vector<std::string> options = {"--headless", "--frames", "1000", "--seed", "7",
                                        "--date", "2026-04-01T10:00:00", "--save-dir", SaveDir() + "/run" + std::to_string(run),
                                        "--trace", work_.File("trace.txt"), "--dump-vars", work_.File("vars.txt")};
    std::filesystem::create_directories(SaveDir() + "/run" + std::to_string(run));
    for (const int frame : kShots)
      options.push_back("--screenshot"), options.push_back(std::to_string(frame) + ":" + work_.File("shot" + std::to_string(frame) + ".png"));
    const ProgramRun result = Run(options, kGoldenPath);
    ASSERT_EQ(result.status, 0) << result.err;
    traces[run] = ReadText(work_.File("trace.txt"));
    variables[run] = ReadText(work_.File("vars.txt"));
    for (const int frame : kShots) pictures[run] += ReadText(work_.File("shot" + std::to_string(frame) + ".png"));
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(variables[0], variables[1]);
  EXPECT_EQ(pictures[0], pictures[1]);
  // The path went where it says: the second choice, the save (line 20 of the save room's page)
  // and its load (line 25).
  EXPECT_THAT(traces[0], ::testing::HasSubstr(" : saves.ksb(20)"));
  EXPECT_THAT(traces[0], ::testing::HasSubstr(" : saves.ksb(25)"));
  EXPECT_THAT(variables[0], ::testing::HasSubstr("ch_choice\tglobal\tstr\tSoup"));
  EXPECT_THAT(variables[0], ::testing::HasSubstr("save_count\tstatus\tint\t1"));
}

}  // namespace
}  // namespace kest::testing
