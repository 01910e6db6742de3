// The demo's settings scene: a slider's arrow, the gauge's drain, and a name typed and greeted.

#include <gmock/gmock.h>

#include "demo_run.h"
#include "settings_pictures.h"

namespace kest::testing {
namespace {

TEST_F(DemoRun, TheSettingsSceneTakesTheSliderTheGaugeAndAName) {
  // The settings box opens the scene at frame 5. The slider (x 40..) has its minus button at
  // 40..55 and its plus button at 228..243; a click on the plus adds 5. The gauge drains at a
  // click. The name field had the focus when it was placed (the last field placed); Enter greets.
  const ProgramRun run = Run({"--headless", "--frames", "60", "--save-dir", SaveDir(), "--glyphs", "fake",
                              "--screenshot", "40:" + work_.File("settings.png"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 135 22\n"
                             "10 click 235 48\n"
                             "14 click 100 106\n"
                             "18 text Kest\n"
                             "20 key 13\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vars = ReadText(work_.File("vars.txt"));
  for (const char* expected : {"set_open\tglobal\tbool\tTRUE", "set_volume_value\tglobal\tint\t65",
                               "set_drains\tglobal\tint\t1", "set_name\tglobal\tstr\tKest"})
    EXPECT_THAT(vars, ::testing::HasSubstr(expected));

  const DecodedImage shot = Screenshot("settings.png");
  ASSERT_EQ(shot.width, 640);
  // The slider's groove (x 62.., y 44..51) is filled up to the thumb's centre at 65 of 100:
  // 104 px.
  EXPECT_EQ(Pixel(shot, 100, 47) & 0xFFFFFF, demo::kTrackFilled);
  EXPECT_EQ(Pixel(shot, 200, 47) & 0xFFFFFF, demo::kTrackPlain);
  // The gauge was drained at frame 14: its bar is gone and the lost part still shows.
  EXPECT_EQ(Pixel(shot, 60, 106) & 0xFFFFFF, demo::kLostColour);
  // The name field: white, with the name in dark fake glyphs.
  EXPECT_EQ(Pixel(shot, 230, 250) & 0xFFFFFF, 0xFFFFFFu);
  int dark = 0;
  for (int x = 40; x < 120; ++x)
    for (int y = 240; y < 260; ++y) dark += (Pixel(shot, x, y) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace kest::testing
