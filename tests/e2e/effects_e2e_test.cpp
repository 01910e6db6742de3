// The effect kinds end to end: created by FireNew, WaveNew and ParticleNew in a compiled title,
// run headless with a fixed --seed. The fire's rectangle equals a flame the test computes itself
// from the same seed; a snowflake falls where its formula puts it; the emitter's settings come
// back through GetProp. The demo's effects scene has its own test.

#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "demo_run.h"
#include "e2e_support.h"
#include "images/zelk_fixture.h"
#include "render/image_codec.h"

namespace kest::testing {
namespace {

// The scripts' generator: seed * 134775813 + 1, Random(n) the upper half of n * seed.
struct Generator {
  std::uint32_t seed;
  std::uint32_t Below(std::uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{n} * seed) >> 32);
  }
};

// The flame after `steps` steps, computed here from the rules: noise Random(9) per pixel, the
// heat table of power 128, the bottom four rows fed with 254, in place from the top.
std::vector<std::uint8_t> Flame(std::uint32_t seed, int w, int h, int steps) {
  Generator random{seed};
  std::vector<std::uint8_t> noise(static_cast<std::size_t>(w * h));
  for (auto& n : noise) n = static_cast<std::uint8_t>(random.Below(9));
  const double k = (128.0 - 128) / 128 * 1.2825 + 4.2175;
  std::vector<int> heat(1024);
  for (int i = 0; i < 1024; ++i)
    heat[static_cast<std::size_t>(i)] =
        static_cast<int>(std::min(254.0, std::nearbyint(i / (k - 0.05 * std::pow((1023.0 - i) / 1023.0, 3)))));
  std::vector<std::uint8_t> f(static_cast<std::size_t>(w * h), 16);
  const auto at = [&](int x, int y) -> std::uint8_t& { return f[static_cast<std::size_t>(y * w + x)]; };
  int row_cursor = 0, col_cursor = 0;
  for (int s = 0; s < steps; ++s) {
    row_cursor = (row_cursor + 1) % h;
    if (row_cursor % 8 == 0) col_cursor = (col_cursor + 1) % w;
    for (int y = h - 4; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = 254;
    for (int y = 0; y <= h - 5; ++y)
      for (int x = 1; x <= w - 2; ++x) {
        const int sum = at(x, y) + at(x - 1, y + 1) + at(x + 1, y + 1) + at(x, y + 2);
        const int v = heat[static_cast<std::size_t>(sum)] -
                      noise[static_cast<std::size_t>((col_cursor + x) % w + ((row_cursor + y + 1) % h) * w)];
        at(x, y) = static_cast<std::uint8_t>(v >= 16 ? v : 16);
      }
  }
  return f;
}

// The fire palette's colour of a value as 0x00RRGGBB, added at level 255 onto black.
std::uint32_t FireOnBlack(int v) {
  static constexpr int kAnchors[][4] = {{0, 0, 0, 0},      {16, 51, 19, 1},     {64, 146, 62, 4},
                                        {128, 223, 117, 9}, {192, 255, 192, 55}, {255, 255, 230, 175}};
  if (v <= 16) return 0;
  int a = 0;
  while (kAnchors[a + 1][0] < v) ++a;
  std::uint32_t out = 0;
  for (int c = 1; c <= 3; ++c) {
    const double t = static_cast<double>(v - kAnchors[a][0]) / (kAnchors[a + 1][0] - kAnchors[a][0]);
    const auto channel = static_cast<std::uint32_t>(std::nearbyint(kAnchors[a][c] + (kAnchors[a + 1][c] - kAnchors[a][c]) * t));
    out |= ((channel * 255) >> 8) << (8 * (3 - c));
  }
  return out;
}

const std::map<std::string, std::string> kEffects = {
    {"start.kss",
     "VarNew power, type: int, value: 0\n"
     "VarNew flame_w, type: int, value: 0\n"
     "VarNew amp, type: int, value: 0\n"
     "VarNew mode, type: int, value: 0\n"
     "VarNew ahead, type: int, value: 0\n"
     "BoxNew PR_NAME: \"night\", PR_WIDTH: 640, PR_HEIGHT: 480, PR_COLOR: 0\n"
     "FireNew PR_NAME: \"fire\", PR_LEFT: 10, PR_TOP: 20, PR_ORIGWIDTH: 40, PR_ORIGHEIGHT: 30, PR_POWER: 128, "
     "PR_PRIORITY: 1\n"
     "WaveNew PR_NAME: \"wave\", PR_LEFT: 300, PR_TOP: 0, PR_WIDTH: 100, PR_HEIGHT: 100, PR_AMP: 6, PR_PRIORITY: 1\n"
     "BoxNew PR_NAME: \"swayed\", PR_PARENT: \"wave\", PR_LEFT: 40, PR_TOP: 0, PR_WIDTH: 20, PR_HEIGHT: 100, "
     "PR_COLOR: 0xFF0000\n"
     "ParticleNew PR_NAME: \"snow\", PR_SOURCE: \"flake.zel\", PR_WIDTH: 640, PR_HEIGHT: 480, PR_PARTMOTION: PM_SNOW, "
     "PR_PARAM1: 2, PR_APPEARX: 100 + 50, PR_APPEARY: 200, PR_DELAY: 100000, PR_INDEX: 40, PR_PRIORITY: 2\n"
     "GetProp \"fire\", PR_POWER, power\n"
     "GetProp \"fire\", PR_ORIGWIDTH, flame_w\n"
     "GetProp \"wave\", PR_AMP, amp\n"
     "GetProp \"snow\", PR_PARTMOTION, mode\n"
     "GetProp \"snow\", PR_INDEX, ahead\n"
     "Wait 100000\n"},
};

class EffectsRun : public TitleRun {
 protected:
  void WriteFlake() {
    ZelkFileSpec spec;
    ZelkFrameSpec frame;
    frame.width = 3;
    frame.height = 3;
    frame.bit_count = 24;
    ZelkLayerSpec layer;
    layer.picture = MakeZelkPicture(3, 3, 24, [](std::int32_t, std::int32_t) { return 0xFFFFFFu; });
    frame.layers = {layer};
    spec.frames = {frame};
    const Bytes bytes = WriteZelkFile(spec);
    folder_.Write("game/flake.zel", bytes);
  }
};

TEST_F(EffectsRun, FireWaveAndSnowMadeByTheirCommandsDrawWhatTheirRulesSay) {
  WriteTitle(kEffects);
  Compile();
  WriteFlake();
  constexpr int kShotFrame = 60;
  const ProgramRun run = Play({"--seed", "7", "--frames", "70", "--screenshot",
                               std::to_string(kShotFrame) + ":" + folder_.File("shot.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("power"), "128");
  EXPECT_EQ(Value("flame_w"), "40");
  EXPECT_EQ(Value("amp"), "6");
  EXPECT_EQ(Value("mode"), "1");
  EXPECT_EQ(Value("ahead"), "40");

  const DecodedImage shot = DecodePng(folder_.Read("shot.png"), "shot.png");
  ASSERT_EQ(shot.width, 640);
  // The fire: the flame from seed 7 after as many 40 ms steps as the frames allowed. Exactly
  // one step count matches, and it is the one the frame count gives.
  std::vector<int> matches;
  for (int steps = 0; steps < 40; ++steps) {
    const std::vector<std::uint8_t> flame = Flame(7, 40, 30, steps);
    bool same = true;
    for (int y = 0; y < 30 && same; ++y)
      for (int x = 0; x < 40 && same; ++x)
        same = (Pixel(shot, 10 + x, 20 + y) & 0xFFFFFF) == FireOnBlack(flame[static_cast<std::size_t>(y * 40 + x)]);
    if (same) matches.push_back(steps);
  }
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_NEAR(matches[0], 16 * (kShotFrame - 1) / 40, 1);
  EXPECT_GT(matches[0], 10);

  // The wave: the red bar's rows are shifted by at most 6 pixels, and not all alike.
  std::set<int> shifts;
  for (int y = 0; y < 100; ++y) {
    int first = -1;
    for (int x = 330; x < 380 && first < 0; ++x)
      if ((Pixel(shot, x, y) & 0xFFFFFF) == 0x0000FFu) first = x;
    ASSERT_GE(first, 340 - 6) << y;
    ASSERT_LE(first, 340 + 6) << y;
    shifts.insert(first);
  }
  EXPECT_GT(shifts.size(), 3u);

  // The snow: one flake (the interval is long: the head start's two steps run before it is
  // born), born at (150, 200) and falling 2 pixels every 16 ms step without sway (P2 = P3 = 0);
  // its picture turns about its centre, so its top-left is one pixel up and left.
  int white = 0, top = -1, left = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 100; x < 200; ++x)
      if ((Pixel(shot, x, y) & 0xFFFFFF) == 0xFFFFFFu) {
        if (white++ == 0) top = y, left = x;
      }
  EXPECT_EQ(white, 9);
  EXPECT_EQ(left, 150 - 1);
  EXPECT_NEAR(top, 200 - 1 + 2 * kShotFrame, 3);
}

TEST_F(DemoRun, TheEffectsSceneBurnsSwaysSnowsAndBurstsWhereClicked) {
  // The effects box (180..250, 10..34) opens the scene at frame 5; a click at frame 20 bursts
  // stars at (320, 300).
  const ProgramRun run = Run({"--headless", "--frames", "40", "--seed", "3", "--save-dir", SaveDir(), "--screenshot",
                              "30:" + work_.File("effects.png"), "--dump-vars", work_.File("vars.txt")},
                             "5 click 215 22\n"
                             "20 click 320 300\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vars = ReadText(work_.File("vars.txt"));
  for (const char* expected : {"fx_open\tglobal\tbool\tTRUE", "fx_bursts\tglobal\tint\t1", "fx_x\tglobal\tint\t320",
                               "fx_y\tglobal\tint\t300"})
    EXPECT_THAT(vars, ::testing::HasSubstr(expected));
  const DecodedImage shot = Screenshot("effects.png");
  ASSERT_EQ(shot.width, 640);
  const auto count = [&](int x0, int y0, int x1, int y1, auto test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(Pixel(shot, x, y) & 0xFFFFFF) ? 1 : 0;
    return n;
  };
  // Fire along the bottom: reds and oranges (more red than blue).
  EXPECT_GT(count(0, 440, 640, 480, [](std::uint32_t p) { return (p >> 16) > 150 && (p & 0xFF) < 120; }), 2000);
  // Snow in the sky: white flakes.
  EXPECT_GT(count(0, 40, 640, 380, [](std::uint32_t p) { return p == 0xFFFFFFu; }), 20);
  // Stars near the click: yellow.
  EXPECT_GT(count(240, 220, 400, 380, [](std::uint32_t p) { return p == 0xFFD040u; }), 5);
}

}  // namespace
}  // namespace kest::testing
