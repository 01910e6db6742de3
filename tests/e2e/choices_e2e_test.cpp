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
  // The choice's handler (the page's line 23) ran before the closing one (line 29).
  const std::string trace = ReadText(work_.File("trace.txt"));
  const std::size_t chosen_at = trace.find("<Event>choices.ksb(23)"), closed_at = trace.find("<Event>choices.ksb(29)");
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

// The room (a selection image at (400, 60)): the window lights inside its ellipse only, a click on
// the door chooses it, and right clicks close the menu, then the room.
TEST_F(DemoRun, TheRoomLightsItsRegionsAndARightClickClosesIt) {
  const ProgramRun run = Run({"--headless", "--frames", "80", "--save-dir", SaveDir(), "--glyphs", "fake",
                              "--screenshot", "41:" + work_.File("window.png"), "--screenshot",
                              "79:" + work_.File("closed.png"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 590 435\n"
                             "40 move 535 105\n"
                             "45 click 450 150\n"
                             "50 move 300 100\n"
                             "51 down right\n"
                             "52 up right\n"
                             "60 move 450 150\n"
                             "61 down right\n"
                             "62 up right\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const DecodedImage window = Screenshot("window.png");
  // The window's ellipse spans columns 100..169 of the picture on its middle row (45).
  EXPECT_EQ(Pixel(window, 400 + 100, 60 + 45) & 0xFFFFFF, 0xA0E0FFu);  // lit
  EXPECT_EQ(Pixel(window, 400 + 169, 60 + 45) & 0xFFFFFF, 0xA0E0FFu);
  EXPECT_EQ(Pixel(window, 400 + 99, 60 + 45) & 0xFFFFFF, 0x584838u);   // the wall, not lit
  EXPECT_EQ(Pixel(window, 400 + 170, 60 + 45) & 0xFFFFFF, 0x584838u);
  EXPECT_EQ(Pixel(window, 400 + 50, 60 + 90) & 0xFFFFFF, 0x603818u);   // the door, not hovered
  EXPECT_THAT(ReadText(work_.File("vars.txt")), HasSubstr("ch_room\tglobal\tstr\tdoor"));
  const DecodedImage closed = Screenshot("closed.png");
  EXPECT_EQ(Pixel(closed, 400 + 50, 60 + 90) & 0xFFFFFF, kBackdrop);
  EXPECT_EQ(Pixel(closed, 228, 66) & 0xFFFFFF, kBackdrop);
}

// The lamps (a preview menu at (40, 240): 64 x 24 buttons at x 0, 72 and 144, previews at (0, 32)):
// the pointer lights a lamp and its preview, moving on drops the preview, a click chooses the
// lamp, whose flash ends in PR_ONPLAYEND; right clicks close the menu, the room, then the lamps.
TEST_F(DemoRun, TheLampsPreviewTheirLightAndAClickChoosesOne) {
  const ProgramRun run = Run({"--headless", "--frames", "100", "--save-dir", SaveDir(), "--glyphs", "fake",
                              "--screenshot", "42:" + work_.File("red.png"), "--screenshot", "47:" + work_.File("green.png"),
                              "--screenshot", "51:" + work_.File("flash.png"), "--screenshot", "99:" + work_.File("closed.png"),
                              "--dump-vars", work_.File("vars.txt")},
                             "5 click 590 435\n"
                             "40 move 70 250\n"
                             "45 move 140 250\n"
                             "50 click 140 250\n"
                             "80 move 300 20\n"
                             "81 down right\n"
                             "82 up right\n"
                             "85 down right\n"
                             "86 up right\n"
                             "89 down right\n"
                             "90 up right\n");
  ASSERT_EQ(run.status, 0) << run.err;
  constexpr std::uint32_t kRedLit = 0xE04030, kRedDark = 0x591913, kGreenLit = 0x40D040;
  const auto strip = [](std::uint32_t colour) {
    const auto part = [&](int shift) { return (((colour >> shift) & 0xFF) * 60 / 100) << shift; };
    return std::vector<std::uint32_t>{colour, part(16) | part(8) | part(0)};
  };
  const DecodedImage red = Screenshot("red.png"), green = Screenshot("green.png"), flash = Screenshot("flash.png");
  EXPECT_EQ(Pixel(red, 40 + 10, 240 + 10) & 0xFFFFFF, kRedLit);
  EXPECT_THAT(strip(kRedLit), ::testing::Contains(Pixel(red, 40 + 100, 240 + 60) & 0xFFFFFF));
  EXPECT_EQ(Pixel(green, 40 + 10, 240 + 10) & 0xFFFFFF, kRedDark);
  EXPECT_EQ(Pixel(green, 40 + 82, 240 + 10) & 0xFFFFFF, kGreenLit);
  EXPECT_THAT(strip(kGreenLit), ::testing::Contains(Pixel(green, 40 + 100, 240 + 60) & 0xFFFFFF));
  // The flash: the button and the strip go white and fade.
  EXPECT_EQ((Pixel(flash, 40 + 82, 240 + 10) & 0xFF) >= 0x80, true);
  EXPECT_EQ(Pixel(flash, 40 + 82, 240 + 10) & 0xFFFFFF, Pixel(flash, 40 + 100, 240 + 60) & 0xFFFFFF);
  const std::string vars = ReadText(work_.File("vars.txt"));
  EXPECT_THAT(vars, HasSubstr("ch_lamp\tglobal\tstr\tGreen"));
  EXPECT_THAT(vars, HasSubstr("ch_lamp_done\tglobal\tint\t1"));
  const DecodedImage closed = Screenshot("closed.png");
  EXPECT_EQ(Pixel(closed, 40 + 82, 240 + 10) & 0xFFFFFF, kBackdrop);
  EXPECT_EQ(Pixel(closed, 40 + 100, 240 + 60) & 0xFFFFFF, kBackdrop);
  EXPECT_EQ(Pixel(closed, 400 + 50, 60 + 90) & 0xFFFFFF, kBackdrop);
}

}  // namespace
}  // namespace kest::testing
