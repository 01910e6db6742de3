// The demo's story from its title screen: buttons that light under the pointer, the extras
// button that opens the tour, the settings' sliders heard and seen at work (and kept for the
// next run), the message window's buttons, the theme heard without clipping, and the
// characters' layered pictures, whose frames are their expressions.

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "demo_files.h"
#include "demo_run.h"
#include "images/zelk.h"
#include "support/sound_fixtures.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

// Where the title screen's buttons lie, and the ends of the settings' tracks (the thumb's centre
// runs from one to the other).
constexpr int kButtonX = 170, kNewY = 232, kLoadY = 288, kConfigY = 344;
constexpr int kTrackLeft = 128, kTrackRight = 367, kSpeedY = 178, kVolumeY = 258;

std::vector<std::int16_t> WavSamples(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::vector<std::int16_t> samples(bytes.size() < 44 ? 0 : (bytes.size() - 44) / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// Frames [from, to) of 16 ms of a 44.1 kHz stereo output.
std::vector<std::int16_t> Frames(const std::vector<std::int16_t>& samples, int from, int to) {
  const auto at = [&](int frame) {
    return std::min(samples.size(), static_cast<std::size_t>(frame) * 16 * 441 / 10 * 2);
  };
  return {samples.begin() + static_cast<std::ptrdiff_t>(at(from)), samples.begin() + static_cast<std::ptrdiff_t>(at(to))};
}

double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Light pixels (text) in a rectangle of a screenshot.
int LightPixels(const DecodedImage& shot, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const std::uint32_t p = Pixel(shot, x, y);
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++count;
    }
  return count;
}

TEST_F(DemoRun, TheTitleButtonsLightUnderThePointerAndTheExtrasOpenTheTour) {
  const ProgramRun run = RunTitle({"--headless", "--frames", "60", "--save-dir", SaveDir(), "--screenshot",
                                   "10:" + work_.File("away.png"), "--screenshot", "20:" + work_.File("over.png"),
                                   "--screenshot", "59:" + work_.File("tour.png")},
                                  "15 move 90 288\n"
                                  "30 click 576 451\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const DecodedImage away = Screenshot("away.png"), over = Screenshot("over.png");
  // The button under the pointer (つづきから) changed near its left end, clear of its word and of
  // the petals' paths there; the button above it (はじめから) did not.
  int changed = 0;
  for (int y = kLoadY - 14; y <= kLoadY + 14; y += 7)
    for (int x = 72; x <= 84; x += 4) changed += Pixel(away, x, y) != Pixel(over, x, y);
  EXPECT_GE(changed, 10);
  for (int y = kNewY - 14; y <= kNewY + 14; y += 7)
    EXPECT_EQ(Pixel(away, 76, y), Pixel(over, 76, y)) << "y " << y;
  // おまけ: the tour's night sky and meadow.
  const DecodedImage tour = Screenshot("tour.png");
  EXPECT_EQ(Pixel(tour, 10, 10) & 0xFFFFFF, 0x102040u);
  EXPECT_EQ(Pixel(tour, 10, 470) & 0xFFFFFF, 0x206020u);
}

// The volume slider dragged to 0 silences the theme at once; the speed slider at 100 shows the
// sample line in a frame, at 0 a character at a time. Both values are status data: a second run
// with the same save folder starts with them.
TEST_F(DemoRun, TheSettingsSlidersChangeTheMusicVolumeAndTheTextSpeedAndAreKept) {
  const ProgramRun run = RunTitle(
      {"--headless", "--frames", "160", "--save-dir", SaveDir(), "--audio-out", work_.File("title.wav"), "--screenshot",
       "63:" + work_.File("slow.png"), "--screenshot", "103:" + work_.File("fast.png"), "--screenshot",
       "150:" + work_.File("settled.png"), "--dump-vars", work_.File("vars.txt")},
      "10 click " + std::to_string(kButtonX) + " " + std::to_string(kConfigY) + "\n" +
          "60 click " + std::to_string(kTrackLeft) + " " + std::to_string(kSpeedY) + "\n" +
          "100 click " + std::to_string(kTrackRight) + " " + std::to_string(kSpeedY) + "\n" +
          "120 click " + std::to_string(kTrackLeft) + " " + std::to_string(kVolumeY) + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::int16_t> samples = WavSamples(work_.File("title.wav"));
  EXPECT_GT(Rms(Frames(samples, 20, 110)), 300.0) << "the theme is not heard";
  EXPECT_EQ(test::Peak(Frames(samples, 125, 160), 2, 0), 0) << "the theme is still heard at volume 0";

  const int settled = LightPixels(Screenshot("settled.png"), 100, 296, 540, 330);
  EXPECT_GT(settled, 200);
  EXPECT_LT(LightPixels(Screenshot("slow.png"), 100, 296, 540, 330), settled / 4);
  EXPECT_EQ(LightPixels(Screenshot("fast.png"), 100, 296, 540, 330), settled);
  const std::string vars = ReadText(work_.File("vars.txt"));
  EXPECT_THAT(vars, HasSubstr("cfg_speed\tstatus\tint\t100"));
  EXPECT_THAT(vars, HasSubstr("cfg_volume\tstatus\tint\t0"));

  const ProgramRun again = RunTitle({"--headless", "--frames", "30", "--save-dir", SaveDir(), "--audio-out",
                                     work_.File("again.wav"), "--dump-vars", work_.File("again.txt")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(ReadText(work_.File("again.txt")), HasSubstr("cfg_volume\tstatus\tint\t0"));
  EXPECT_EQ(test::Peak(WavSamples(work_.File("again.wav")), 2, 0), 0);
}

// The window's buttons during the story: 設定 opens the settings over the story, タイトル goes
// back to the title screen, whose 終了 ends the run long before its last frame.
TEST_F(DemoRun, TheWindowsButtonsOpenTheSettingsAndGoBackToTheTitleWhoseQuitEndsTheRun) {
  const ProgramRun run = RunTitle({"--headless", "--frames", "2000", "--save-dir", SaveDir(), "--trace",
                                   work_.File("trace.txt"), "--dump-vars", work_.File("vars.txt"), "--screenshot",
                                   "240:" + work_.File("settings.png")},
                                  "10 click 170 232\n"
                                  "150 click 320 60\n"
                                  "190 click 508 456\n"    // 設定
                                  "230 click 367 178\n"    // the text at full speed
                                  "260 click 492 395\n"    // 戻る
                                  "300 click 584 456\n"    // タイトル
                                  "340 click 170 400\n");  // 終了
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(ReadText(work_.File("vars.txt")), HasSubstr("cfg_speed\tstatus\tint\t100"));
  // The settings' heading and its first label, light on the veil.
  EXPECT_GT(LightPixels(Screenshot("settings.png"), 100, 70, 300, 160), 50) << "no settings screen";
  // The title screen came back (its page ran a second time) and the run ended at its 終了.
  const std::vector<std::string> trace = SplitLines(ReadText(work_.File("trace.txt")));
  ASSERT_FALSE(trace.empty());
  int title_starts = 0;
  for (const std::string& line : trace) title_starts += line.find(" : start.ksb(6)") != std::string::npos;
  EXPECT_EQ(title_starts, 2);
  EXPECT_LT(std::stoul(trace.back().substr(0, 8), nullptr, 16), 500u * 16) << trace.back();
}

// Left after its first transition, the story stands on the other screen; the title screen and
// the tour that follow stand on "BASE0" again, so the tour's transitions flip to its dusk screen
// and back as on a fresh start.
TEST_F(DemoRun, TheTourAfterTheStoryFlipsToItsOtherScreenAsOnAFreshStart) {
  const ProgramRun run = RunTitle({"--headless", "--frames", "420", "--save-dir", SaveDir(), "--screenshot",
                                   "300:" + work_.File("dusk.png"), "--screenshot", "410:" + work_.File("back.png")},
                                  "10 click 170 232\n"
                                  "150 click 584 456\n"   // タイトル, from the story's window
                                  "200 click 576 451\n"   // おまけ
                                  "220 click 200 435\n"   // the wipes box: a fade to the dusk screen
                                  "320 click 200 435\n");  // and back
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Pixel(Screenshot("dusk.png"), 10, 10) & 0xFFFFFF, 0xA06040u);
  EXPECT_EQ(Pixel(Screenshot("back.png"), 10, 10) & 0xFFFFFF, 0x102040u);
}

// The theme on the title screen: audible on both channels, never at full scale.
TEST_F(DemoRun, TheThemeIsHeardWithoutClipping) {
  const ProgramRun run =
      RunTitle({"--headless", "--frames", "400", "--save-dir", SaveDir(), "--audio-out", work_.File("theme.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::int16_t> samples = Frames(WavSamples(work_.File("theme.wav")), 10, 400);
  for (const int channel : {0, 1}) {
    const int peak = test::Peak(samples, 2, channel);
    EXPECT_GT(peak, 2000) << channel;
    EXPECT_LT(peak, 32000) << channel;
  }
}

// Each character is one layered picture with a frame per expression: every frame has the
// figure's mask, the frames share the body and differ in the face only.
TEST(ShowcasePictures, TheCharactersChangeExpressionInTheFaceOnly) {
  for (const char* name : {"misaki.zel", "haruto.zel"}) {
    TZelkFrameList list;
    list.LoadFromFile(std::string(KEST_DEMO_FOLDER) + "/" + name);
    ASSERT_EQ(list.frames.size(), static_cast<std::size_t>(demo::kExpressionCount)) << name;
    const TZelkFrame& plain = *list.frames[0];
    ASSERT_EQ(plain.picture.Width(), demo::kCharacterWidth);
    ASSERT_EQ(plain.picture.Height(), demo::kCharacterHeight);
    for (std::size_t f = 1; f < list.frames.size(); ++f) {
      const TZelkFrame& frame = *list.frames[f];
      ASSERT_TRUE(frame.HasMask()) << name << " frame " << f;
      int face_changes = 0;
      for (std::int32_t y = 0; y < demo::kCharacterHeight; ++y)
        for (std::int32_t x = 0; x < demo::kCharacterWidth; ++x) {
          const bool in_face = x >= 60 && x < 160 && y >= 80 && y < 170;
          const bool same = frame.picture.Get(x, y) == plain.picture.Get(x, y) && frame.mask.Get(x, y) == plain.mask.Get(x, y);
          if (!in_face) {
            ASSERT_TRUE(same) << name << " frame " << f << " at " << x << "," << y;
          }
          face_changes += !same;
        }
      EXPECT_GT(face_changes, 100) << name << " frame " << f;
    }
    // Outside the figure the mask is clear, on its chest opaque.
    EXPECT_EQ(plain.mask.Get(2, 2), 0u) << name;
    EXPECT_EQ(plain.mask.Get(110, 300), 255u) << name;
  }
}

}  // namespace
}  // namespace kest::testing
