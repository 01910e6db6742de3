// The demo's save room: the runners put away into a cabinet, a save with its caption, the
// runners brought back, the load that puts them away again and flashes the lamp from the save's
// continue page, and kest save on the file the run left.

#include <gmock/gmock.h>

#include "demo_run.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

constexpr std::uint32_t kUnlit = 0x303030, kGreen = 0x40FF40, kShelfLit = 0xF0D030;

TEST_F(DemoRun, TheSaveRoomPutsTheRunnersAwaySavesAndLoads) {
  // Frame 5 opens the room (a 300 ms fade); the keys follow once it is shown: C, S, B, L.
  const ProgramRun run = Run({"--headless", "--frames", "120", "--save-dir", SaveDir(), "--date", "2024-05-06T10:00:00",
                              "--screenshot", "45:" + work_.File("saved.png"), "--screenshot",
                              "62:" + work_.File("loaded.png"), "--screenshot", "119:" + work_.File("back.png"),
                              "--dump-vars", work_.File("vars.txt")},
                             "5 click 55 22\n40 key 0x43\n43 key 0x53\n50 key 0x42\n60 key 0x4C\n90 click 320 470\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vars = ReadText(work_.File("vars.txt"));
  EXPECT_THAT(vars, HasSubstr("save_count\tstatus\tint\t1"));
  EXPECT_THAT(vars, HasSubstr("save_caption\tglobal\tstr\tセーブ1"));

  // Saved with the runners put away: the shelf lamp is lit, the load lamp not.
  const DecodedImage saved = Screenshot("saved.png");
  EXPECT_EQ(Pixel(saved, 120, 50) & 0xFFFFFF, kShelfLit);
  EXPECT_EQ(Pixel(saved, 60, 50) & 0xFFFFFF, kUnlit);
  // Just after the load: the continue page lit the lamp, and the shelf lamp is lit again (B was
  // undone by the load).
  const DecodedImage loaded = Screenshot("loaded.png");
  EXPECT_EQ(Pixel(loaded, 60, 50) & 0xFFFFFF, kGreen);
  EXPECT_EQ(Pixel(loaded, 120, 50) & 0xFFFFFF, kShelfLit);
  // Back in the scene the runners are still away: the meadow and sky show where they ran.
  const DecodedImage back = Screenshot("back.png");
  for (int x = 0; x < 640; x += 2) {
    ASSERT_NE(Pixel(back, x, 320) & 0xFFFFFF, 0xDC2828u) << "runner1 at " << x;
    ASSERT_NE(Pixel(back, x, 375) & 0xFFFFFF, 0xF0C828u) << "runner3 at " << x;
  }

  const ProgramRun listing = RunProgram({KEST_BINARY, "save", "ls", work_.File("save.dat")}, work_.Path());
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_THAT(listing.out, HasSubstr("セーブ1"));
  EXPECT_THAT(listing.out, HasSubstr("saves.ksb"));
}

}  // namespace
}  // namespace kest::testing
