// Captions, picture captions and a cinema end to end: each made by its command in a title
// compiled by kest and run headless with the fake glyphs; checked by pixels, variables and the
// trace of the cinema's end handler.

#include <gmock/gmock.h>

#include <algorithm>

#include "demo_run.h"
#include "e2e_support.h"
#include "images/motion.h"
#include "images/zelk_fixture.h"
#include "render/image_codec.h"

namespace kest::testing {
namespace {

// Ten cells of 10 x 16 side by side, cell i filled with 0x0000(i + 1) * 16 (blue).
Bytes DigitsPicture() {
  ZelkFileSpec spec;
  ZelkFrameSpec frame;
  frame.width = 100;
  frame.height = 16;
  frame.bit_count = 24;
  ZelkLayerSpec layer;
  layer.picture = MakeZelkPicture(100, 16, 24, [](std::int32_t x, std::int32_t) {
    return static_cast<std::uint32_t>((x / 10 + 1) * 16);
  });
  frame.layers = {layer};
  spec.frames = {frame};
  return WriteZelkFile(spec);
}

Bytes RedPicture() {
  ZelkFileSpec spec;
  ZelkFrameSpec frame;
  frame.width = 8;
  frame.height = 8;
  frame.bit_count = 24;
  ZelkLayerSpec layer;
  layer.picture = MakeZelkPicture(8, 8, 24, [](std::int32_t, std::int32_t) { return 0xFF0000u; });
  frame.layers = {layer};
  spec.frames = {frame};
  return WriteZelkFile(spec);
}

// A cinema file of 30 ticks: the red picture slides from (0, 0) to (29, 0) in a 60 x 20 scene.
Bytes Film() {
  MotionFile file;
  file.header.type = MotionFileType::Cinema;
  file.header.scene_size = {60, 20};
  MotionTrackRecord track;
  track.kind = TrackKind::Image;
  track.length = 30;
  track.end_position = {29, 0};
  track.name = "red.zel";
  file.tracks = {track};
  return WriteMotionFile(file);
}

const std::map<std::string, std::string> kCaptions = {
    {"start.kss",
     "VarNew ends, type: int, value: 0\n"
     "VarNew wide, type: int, value: 0\n"
     "VarNew turned_wide, type: int, value: 0\n"
     "VarNew count, type: int, value: 0\n"
     "VarNew frames, type: int, value: -1\n"
     "Caption PR_NAME: \"plain\", PR_TEXT: \"AB\", PR_LEFT: 20, PR_TOP: 20, PR_FONTHEIGHT: 24, PR_FONTCOLOR: 0x0000FF\n"
     "Caption PR_NAME: \"turned\", PR_TEXT: \"AB\", PR_LEFT: 200, PR_TOP: 100, PR_FONTHEIGHT: 24, "
     "PR_FONTCOLOR: 0x00FF00, PR_ZOOMX: 512, PR_ZOOMY: 512, PR_ANGLE: 64\n"
     "CGCaption PR_NAME: \"score\", PR_SOURCE: \"digits.zel\", PR_MAPTEXT: \"0123456789\", PR_GLYPHWIDTH: 10, "
     "PR_GLYPHHEIGHT: 16, PR_TEXT: \"0\", PR_LEFT: 20, PR_TOP: 200\n"
     "Cinema PR_NAME: \"reel\", PR_SOURCE: \"film.kmt\", PR_LEFT: 300, PR_TOP: 300, PR_ONPLAYEND: \"end.ksb\"\n"
     "GetProp \"plain\", PR_WIDTH, wide\n"
     "GetProp \"turned\", PR_WIDTH, turned_wide\n"
     "GetProp \"reel\", PR_COUNT, frames\n"
     "While count < 12\n"
     "  Calc count = count + 1\n"
     "  SetProp \"score\", PR_TEXT, IntToStr(count * 7)\n"
     "  Wait 16\n"
     "  WhileLoop\n"
     "Wait 2000\n"},  // the run ends with the script: keep the scene up
    {"end.kss", "Calc ends = ends + 1\n"},
};

TEST_F(TitleRun, CaptionsPictureCaptionsAndACinemaMadeByTheirCommands) {
  WriteTitle(kCaptions);
  Compile();
  folder_.Write("game/digits.zel", DigitsPicture());
  folder_.Write("game/red.zel", RedPicture());
  folder_.Write("game/film.kmt", Film());
  const ProgramRun run = Play({"--frames", "60", "--seed", "7", "--glyphs", "fake", "--screenshot",
                               "50:" + folder_.File("shot.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("frames"), "30");
  EXPECT_EQ(Value("turned_wide"), std::to_string(2 * std::stoi(Value("wide"))));
  EXPECT_GT(std::stoi(Value("wide")), 0);
  // The film ended once; its handler ran once.
  EXPECT_EQ(Value("ends"), "1");
  const std::vector<std::string> trace = Trace();
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& line) { return line.find("<Event>end.ksb(1)") != std::string::npos; }),
            1);

  const DecodedImage shot = DecodePng(folder_.Read("shot.png"), "shot.png");
  // The plain caption: red glyph pixels in its rectangle, nothing else.
  int red = 0, other = 0;
  for (int y = 20; y < 44; ++y)
    for (int x = 20; x < 20 + std::stoi(Value("wide")); ++x) {
      const std::uint32_t p = Pixel(shot, x, y);
      if (p >= 0xFE0000u && (p & 0xFFFF) == 0) ++red;
      else if (p != 0) ++other;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(other, 0);
  // The turned caption hangs to the left of its anchor (a quarter turn), in green.
  int green_left = 0, green_right = 0;
  for (int y = 100; y < 100 + 2 * std::stoi(Value("wide")); ++y)
    for (int x = 150; x < 250; ++x)
      if ((Pixel(shot, x, y) & 0x00FF00) != 0) ++(x < 200 ? green_left : green_right);
  EXPECT_GT(green_left, 20);
  EXPECT_EQ(green_right, 0);
  // The score reached 84: cells 8 and 4.
  EXPECT_EQ(Pixel(shot, 25, 205), 9u * 16);
  EXPECT_EQ(Pixel(shot, 35, 205), 5u * 16);
  EXPECT_EQ(Pixel(shot, 45, 205), 0u);
  // The cinema holds its last frame: the red picture at (300 + 29, 300).
  EXPECT_EQ(Pixel(shot, 329, 301), 0xFF0000u);
  EXPECT_EQ(Pixel(shot, 328, 301), 0u);
}

// The demo's effects scene: opened by its box on the start page, it shows its captions, a score
// that counts up in digit cells and a cinema whose ball bounces in a scene of its own.
TEST_F(DemoRun, TheEffectsSceneShowsCaptionsAScoreAndACinema) {
  const ProgramRun run = Run({"--headless", "--frames", "80", "--save-dir", SaveDir(), "--glyphs", "fake", "--seed", "3",
                              "--screenshot", "40:" + work_.File("early.png"), "--screenshot",
                              "70:" + work_.File("late.png")},
                             "2 click 215 22\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::IsEmpty());
  const DecodedImage early = Screenshot("early.png"), late = Screenshot("late.png");
  const auto count = [](const DecodedImage& image, Rect area, auto test) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += test(Pixel(image, x, y)) ? 1 : 0;
    return n;
  };
  // The title caption in white, the score's lit segments in yellow, the reel's ball in orange.
  // (Full coverage over the backdrop gives 254 or 255 in each channel.)
  EXPECT_GT(count(late, {40, 30, 320, 60}, [](std::uint32_t p) { return (p & 0xFEFEFE) == 0xFEFEFE; }), 50);
  const Rect score{160, 118, 400, 142};
  EXPECT_GT(count(late, score, [](std::uint32_t p) { return p == 0xFFD040u; }), 20);
  // The score counted up: its digits differ between the two pictures.
  EXPECT_NE(count(early, score, [](std::uint32_t p) { return p == 0xFFD040u; }),
            count(late, score, [](std::uint32_t p) { return p == 0xFFD040u; }));
  const Rect reel{400, 40, 600, 140};
  EXPECT_GT(count(early, reel, [](std::uint32_t p) { return p == 0xF08030u; }), 100);
  EXPECT_GT(count(late, reel, [](std::uint32_t p) { return p == 0xF08030u; }), 100);
  // The turned caption hangs to the left of its anchor at (120, 110).
  EXPECT_GT(count(late, {60, 110, 120, 260}, [](std::uint32_t p) { return p == 0xFFC040u; }), 20);
}

}  // namespace
}  // namespace kest::testing
