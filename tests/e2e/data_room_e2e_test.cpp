// The demo's data room: the title's "shelf.tsv" loaded into a table, sorted, searched and drawn
// as bars, with the top name in full width, the day of the week and the font count.

#include <gmock/gmock.h>

#include "demo_run.h"

namespace kest::testing {
namespace {

TEST_F(DemoRun, TheDataRoomLoadsSortsSearchesAndDrawsTheTable) {
  // 6 May 2024 was a Monday.
  const ProgramRun run = Run({"--headless", "--frames", "40", "--save-dir", SaveDir(), "--date", "2024-05-06T10:00:00",
                              "--screenshot", "39:" + work_.File("data.png"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 500 435\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vars = ReadText(work_.File("vars.txt"));
  for (const char* expected : {"data_loaded\tglobal\tbool\tTRUE", "data_count\tglobal\tint\t6",
                               "data_total\tglobal\tint\t237", "data_top\tglobal\tstr\ttowel",
                               "data_zen\tglobal\tstr\tｔｏｗｅｌ", "data_found\tglobal\tbool\tTRUE",
                               "data_fruit\tglobal\tstr\tapple", "data_hammer\tglobal\tint\t18",
                               "data_week\tglobal\tstr\t月"})
    EXPECT_THAT(vars, ::testing::HasSubstr(expected));
  EXPECT_THAT(vars, ::testing::Not(::testing::HasSubstr("data_font_count\tglobal\tint\t0")));

  // The bars from the most: towel (61, white), pencil, ribbon, apple (framed), lemon, hammer.
  const DecodedImage shot = Screenshot("data.png");
  ASSERT_EQ(shot.width, 640);
  EXPECT_EQ(Pixel(shot, 200, 50) & 0xFFFFFF, 0xE0E0E0u);   // towel's bar
  EXPECT_EQ(Pixel(shot, 150 + 61 * 4 + 5, 50) & 0xFFFFFF, 0x203020u);  // past its end: the backdrop
  EXPECT_EQ(Pixel(shot, 200, 86) & 0xFFFFFF, 0x3080D0u);   // pencil's
  EXPECT_EQ(Pixel(shot, 200, 160) & 0xFFFFFF, 0xE03030u);  // apple's, the first fruit
  EXPECT_EQ(Pixel(shot, 151, 160) & 0xFFFFFF, 0xFFFFFFu);  // and its frame
  EXPECT_EQ(Pixel(shot, 200, 232) & 0xFFFFFF, 0x808080u);  // hammer's, the least
}

}  // namespace
}  // namespace kest::testing
