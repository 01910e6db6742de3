// The demo's choices scene, played headless with the fake glyphs: the menu opens over 300 ms, a
// click on its scroll bar gives it the keys, Page Down twice and Enter choose, the menu closes
// and the message box tells the choice; a right click closes it without one.

#include <gmock/gmock.h>

#include "demo_run.h"
#include "e2e_support.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

// The menu stands at (220, 60). With 24-px fake glyphs (12 px a character): the scroll bar's up
// arrow is at x 334..345, y 62..73; the menu's fill is 0x402010 (0xBBGGRR).
constexpr std::uint32_t kMenuFill = 0x102040, kBackdrop = 0x183028;

TEST_F(DemoRun, TheChoicesMenuOpensTakesKeysAndTellsTheChoice) {
  const ProgramRun run = Run({"--headless", "--frames", "90", "--save-dir", SaveDir(), "--glyphs", "fake",
                              "--screenshot", "14:" + work_.File("fading.png"), "--screenshot",
                              "40:" + work_.File("open.png"), "--screenshot", "89:" + work_.File("chosen.png"),
                              "--trace", work_.File("trace.txt"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 590 435\n"
                             "42 click 340 66\n"
                             "50 key 34\n"
                             "55 key 34\n"
                             "60 key 13\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const DecodedImage fading = Screenshot("fading.png"), open = Screenshot("open.png"), chosen = Screenshot("chosen.png");
  // Mid-fade the menu's top shows and its bottom not yet; open, both do.
  EXPECT_EQ(Pixel(fading, 228, 66) & 0xFFFFFF, kMenuFill);
  EXPECT_EQ(Pixel(fading, 228, 175) & 0xFFFFFF, kBackdrop);
  EXPECT_EQ(Pixel(open, 228, 66) & 0xFFFFFF, kMenuFill);
  EXPECT_EQ(Pixel(open, 228, 175) & 0xFFFFFF, kMenuFill);
  // Chosen: the menu is gone.
  EXPECT_EQ(Pixel(chosen, 228, 66) & 0xFFFFFF, kBackdrop);
  const std::string vars = ReadText(work_.File("vars.txt"));
  EXPECT_THAT(vars, HasSubstr("ch_choice\tglobal\tstr\tNoodles"));
  EXPECT_THAT(vars, HasSubstr("ch_index\tglobal\tint\t4"));
  // The choice's handler (the page's line 17) ran before the closing one (line 23).
  const std::string trace = ReadText(work_.File("trace.txt"));
  const std::size_t chosen_at = trace.find("<Event>choices.ksb(17)"), closed_at = trace.find("<Event>choices.ksb(23)");
  ASSERT_NE(chosen_at, std::string::npos) << trace.substr(0, 2000);
  ASSERT_NE(closed_at, std::string::npos);
  EXPECT_LT(chosen_at, closed_at);
}

TEST_F(DemoRun, ARightClickClosesTheChoicesMenuWithoutAChoice) {
  const ProgramRun run = Run({"--headless", "--frames", "70", "--save-dir", SaveDir(), "--glyphs", "fake",
                              "--screenshot", "69:" + work_.File("closed.png"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 590 435\n"
                             "40 move 260 100\n"
                             "41 down right\n"
                             "42 up right\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vars = ReadText(work_.File("vars.txt"));
  EXPECT_THAT(vars, HasSubstr("ch_index\tglobal\tint\t-1"));
  EXPECT_THAT(vars, HasSubstr("ch_choice\tglobal\tstr\t\n"));
  EXPECT_EQ(Pixel(Screenshot("closed.png"), 228, 66) & 0xFFFFFF, kBackdrop);
}

}  // namespace
}  // namespace kest::testing
