/*
 * Tests the mixer by feeding it voices built from the constant source below and pulling
 * interleaved stereo output through Pull. The cases cover levels and pans in hundredths of a
 * decibel, unity gain, saturating sums and master gain, the end latch and repeat looping, pause,
 * stale voice ids after removal, and a repeating voice whose source is empty. Each test builds its
 * own TMixer, so no state is shared between tests.
 */
#include "media/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kest::media {
namespace {

// A source of `length` frames of one constant sample pair, or of the frame's number.
class TConstantSource final : public TRateConverter {
 public:
  // With counting set, both channels carry the frame's own position cast to a 16-bit sample, so
  // the tests can read from the output which source frame was mixed.
  TConstantSource(std::int64_t length, std::int16_t left, std::int16_t right, bool counting = false)
      : length_(length), left_(left), right_(right), counting_(counting) {}
  // Fills interleaved left/right pairs until `frames` are written or the length is reached, and
  // returns how many pairs it wrote; once the position reaches the length it returns 0.
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    std::size_t done = 0;
    for (; done < frames && position_ < length_; ++done, ++position_) {
      stereo[2 * done] = counting_ ? static_cast<std::int16_t>(position_) : left_;
      stereo[2 * done + 1] = counting_ ? static_cast<std::int16_t>(position_) : right_;
    }
    return done;
  }
  // Accepts any frame without a check; a position at or past the length makes later reads return
  // 0.
  bool Seek(std::int64_t frame) override {
    position_ = frame;
    return true;
  }
  std::int64_t LengthFrames() const override { return length_; }

 private:
  std::int64_t length_;
  std::int16_t left_, right_;
  bool counting_;
  std::int64_t position_ = 0;
};

// Sizes the buffer to `frames` interleaved pairs, so out[2 * i] is the left sample of frame i and
// out[2 * i + 1] the right.
std::vector<std::int16_t> Pull(TMixer& mixer, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  mixer.Mix(out);
  return out;
}

TEST(Mixer, LevelAndPanLawsOnTheOutput) {
  struct Case {
    std::int32_t level, pan;
    double left_db, right_db;  // expected attenuation in dB; NAN for silence
  };
  // A level takes hundredths of a dB from both sides, and a positive pan takes pan / 100 dB from
  // the left only: level -600 with pan 1000 gives left -6 - 10 = -16 dB and right -6 dB; -10000
  // and beyond, on either, is silence.
  const Case cases[] = {
      {0, 0, 0, 0},          {-600, 0, -6, -6},     {-2000, 0, -20, -20},   {-10000, 0, NAN, NAN},
      {-12000, 0, NAN, NAN}, {500, 0, 0, 0},        {0, 600, -6, 0},        {0, -600, 0, -6},
      {-600, 1000, -16, -6}, {0, 10000, NAN, 0},    {0, -10000, 0, NAN},
  };
  for (const Case& c : cases) {
    TMixer mixer;
    const VoiceId voice = mixer.Add(std::make_unique<TConstantSource>(1000, 16000, 16000));
    mixer.SetLevel(voice, c.level);
    mixer.SetPan(voice, c.pan);
    mixer.Play(voice);
    const std::vector<std::int16_t> out = Pull(mixer, 10);
    const auto expect = [&](std::int16_t got, double db, const char* side) {
      if (std::isnan(db)) {
        EXPECT_EQ(got, 0) << side << " level " << c.level << " pan " << c.pan;
      } else {
        // For -6 dB the expected sample is 16000 * 10^(-0.3), about 8019, and within 2 of that
        // passes.
        EXPECT_NEAR(got, 16000 * std::pow(10.0, db / 20), 2) << side << " level " << c.level << " pan " << c.pan;
      }
    };
    expect(out[0], c.left_db, "left");
    expect(out[1], c.right_db, "right");
    EXPECT_EQ(mixer.Level(voice), c.level);  // answered as set, also above 0
  }
}

TEST(Mixer, FullGainLeavesSamplesUnchangedAndSumsSaturate) {
  TMixer mixer;
  const VoiceId a = mixer.Add(std::make_unique<TConstantSource>(100, 0, 0, true));
  mixer.Play(a);
  std::vector<std::int16_t> out = Pull(mixer, 50);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(out[2 * static_cast<std::size_t>(i)], i);

  TMixer loud;
  // Three voices of 20000 and -20000 sum to 60000 and -60000, which clip to the 16-bit limits.
  for (int i = 0; i < 3; ++i) loud.Play(loud.Add(std::make_unique<TConstantSource>(100, 20000, -20000)));
  out = Pull(loud, 4);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  loud.SetMasterGain(kUnityGain / 4);  // 60000 / 4
  out = Pull(loud, 4);
  EXPECT_EQ(out[0], 15000);
  EXPECT_EQ(out[1], -15000);
}

TEST(Mixer, EndLatchesUntilASeekAndRepeatLoops) {
  TMixer mixer;
  const VoiceId once = mixer.Add(std::make_unique<TConstantSource>(30, 0, 0, true));
  const VoiceId looped = mixer.Add(std::make_unique<TConstantSource>(30, 0, 0, true));
  mixer.SetRepeat(looped, true);
  mixer.Play(once);
  mixer.Play(looped);
  mixer.SetPan(once, 10000);    // the looped voice alone on the left
  mixer.SetPan(looped, -10000); // the single one alone on the right
  // The pans put `looped` on the left channel and `once` on the right, so the checks read each
  // voice alone: left frame 45 is 45 - 30 = 15, and frame 69 is 69 - 60 = 9.
  const std::vector<std::int16_t> out = Pull(mixer, 70);
  EXPECT_EQ(out[2 * 45], 15);  // the loop started again at 0 after frame 29
  EXPECT_EQ(out[2 * 69], 9);
  EXPECT_EQ(out[2 * 29 + 1], 29);
  EXPECT_EQ(out[2 * 30 + 1], 0);  // silent after its end
  EXPECT_TRUE(mixer.Ended(once));
  EXPECT_FALSE(mixer.Ended(looped));
  EXPECT_EQ(mixer.State(once), VoiceState::kStopped);
  Pull(mixer, 10);
  EXPECT_TRUE(mixer.Ended(once));  // latched
  // Seeking clears the latched end.
  EXPECT_TRUE(mixer.Seek(once, -5));  // negative positions are 0
  EXPECT_FALSE(mixer.Ended(once));
  EXPECT_EQ(mixer.PositionFrames(once), 0);
}

TEST(Mixer, PausedVoicesKeepTheirPlaceAndStaleIdsAnswerNothing) {
  TMixer mixer;
  const VoiceId voice = mixer.Add(std::make_unique<TConstantSource>(100, 0, 0, true));
  mixer.Play(voice);
  Pull(mixer, 10);
  mixer.Pause(voice);
  Pull(mixer, 10);
  // The 10 frames pulled while paused did not move the voice.
  EXPECT_EQ(mixer.PositionFrames(voice), 10);
  mixer.Remove(voice);
  const VoiceId reused_slot = mixer.Add(std::make_unique<TConstantSource>(100, 0, 0));
  EXPECT_NE(reused_slot, voice);
  EXPECT_FALSE(mixer.Exists(voice));
  EXPECT_FALSE(mixer.Play(voice));
  EXPECT_EQ(mixer.LengthFrames(voice), 0);
  EXPECT_EQ(mixer.PositionFrames(voice), 0);
  EXPECT_EQ(mixer.State(reused_slot), VoiceState::kStopped);  // the stale id did not reach it
  EXPECT_FALSE(mixer.Exists(0));
}

TEST(Mixer, ARepeatingEmptySourceDoesNotSpin) {
  TMixer mixer;
  // With a length of 0 every read returns 0, so looping back to the start gives no frames; the
  // pull has to end with silence and the voice marked as ended.
  const VoiceId voice = mixer.Add(std::make_unique<TConstantSource>(0, 1, 1));
  mixer.SetRepeat(voice, true);
  mixer.Play(voice);
  const std::vector<std::int16_t> out = Pull(mixer, 16);
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(mixer.Ended(voice));
}

}  // namespace
}  // namespace kest::media
