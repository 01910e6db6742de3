#include "media/wave_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cp932.h"
#include "media/managers.h"
#include "media/wav_reader.h"
#include "media/wav_writer.h"
#include "support/sound_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::media {
namespace {

std::unique_ptr<TDecoder> Wav(Bytes file) { return OpenWav(std::make_unique<TMemoryStream>(std::move(file), "w.wav")); }

std::vector<std::int16_t> Pull(TMixer& mixer, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  mixer.Mix(out);
  return out;
}

TEST(WaveOutput, LevelsOfVolumes) {
  struct Case {
    std::int32_t volume, level;
  };
  for (const Case c : {Case{-6000, 0}, Case{-5000, 0}, Case{0, 256}, Case{-20, 254}, Case{-2500, 128}})
    EXPECT_EQ(WaveLevelOfVolume(c.volume), c.level) << c.volume;
}

TEST(WaveOutput, BlocksOfTheDelayAndTwoQueuedAtMost) {
  TMixer mixer;
  TWaveOutput output(mixer, 500);
  EXPECT_EQ(output.BlockBytes(), 88200u);
  EXPECT_EQ(output.BlockCount(), 4u);
  const auto id = output.Attach(Wav(MakeWav16(2, 44100, test::Sine(44100, 2, 440, 1000, 10 * 44100))));
  output.Feed(0);
  EXPECT_EQ(output.QueuedBlocks(), 0u);  // nothing is active yet
  output.Activate(id);
  output.Feed(0);
  EXPECT_EQ(output.QueuedBlocks(), 2u);
  output.Feed(125);
  EXPECT_EQ(output.QueuedBlocks(), 2u);
  EXPECT_EQ(output.ReadBytes(id), 2 * 88200);
}

TEST(WaveOutput, SamplesAreMixedExactly) {
  // 8-bit mono at 22,050 Hz: (s - 128) * 256 on both channels, every frame twice; at level 128
  // each sample is (s * 128) >> 8; two loud buffers saturate.
  TMixer mixer;
  TWaveOutput output(mixer, 100);
  const auto quiet = output.Attach(Wav(MakeWav({1, 22050, 8}, Bytes{0, 128, 255, 64})));
  output.SetLevel(quiet, 128);
  output.Activate(quiet);
  const std::vector<std::int16_t> out = Pull(mixer, 16);
  const std::vector<std::int16_t> expected{-16384, -16384, -16384, -16384, 0, 0, 0, 0,
                                           16256,  16256,  16256,  16256,  -8192, -8192, -8192, -8192};
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 16), expected);
  EXPECT_EQ(out[16], 0);  // the sound ended: the rest of the block is silence

  TMixer loud_mixer;
  TWaveOutput loud(loud_mixer, 100);
  for (int i = 0; i < 2; ++i) {
    const auto id = loud.Attach(Wav(MakeWav16(2, 44100, std::vector<std::int16_t>(200, 30000))));
    loud.Activate(id);
  }
  EXPECT_EQ(Pull(loud_mixer, 4)[0], 32767);
}

TEST(WaveOutput, FinishedAfterTwoDelaysAndTenMillisecondsAndThePlayedPosition) {
  TMixer mixer;
  TWaveOutput output(mixer, 100);  // blocks of 100 ms, the feeder every 25 ms
  // 150 ms of 16-bit stereo: 26,460 bytes.
  const auto id = output.Attach(Wav(MakeWav16(2, 44100, std::vector<std::int16_t>(2 * 6615, 100))));
  output.Activate(id);
  Pull(mixer, 441);  // 10 ms: the first wake at 0 mixed two blocks, the sound to its end
  EXPECT_EQ(output.ReadBytes(id), 26460);
  EXPECT_FALSE(output.Finished(id));
  // Played = read - bytes of 200 ms + bytes of the time since the mix (10 ms): 0, limited.
  EXPECT_EQ(output.PlayedBytes(id), 0);
  Pull(mixer, 441 * 10);  // 110 ms: read - bytes of 200 ms + bytes of 110 ms
  EXPECT_EQ(output.PlayedBytes(id), 26460 - 35280 + 19404);
  Pull(mixer, 441 * 10);  // 210 ms after the mix at 0: more than 200, not more than 210
  EXPECT_EQ(output.PlayedBytes(id), 26460);
  EXPECT_FALSE(output.Finished(id));
  Pull(mixer, 441);  // 220 ms
  EXPECT_TRUE(output.Finished(id));
  // A position is floored to whole frames: 529 bytes of 16-bit stereo is 132 frames.
  output.SetReadBytes(id, 529);
  EXPECT_EQ(output.ReadBytes(id), 528);
  EXPECT_FALSE(output.Finished(id));
}

class WaveItems : public ::testing::Test {
 protected:
  WaveItems() {
    game_.Write("tone.wav", MakeWav16(2, 44100, test::Sine(44100, 2, 441, 8000, 44100 / 2)));
    game_.Write("bad.wav", Bytes{'R', 'I', 'F', 'F'});
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
    managers_ = std::make_unique<TMediaManagers>(*files_, library_, [this](const std::string& n) { notes_.push_back(n); },
                                                 SoundOptions{.direct_sound = false, .delay_time = 100});
  }
  TDMediaItem& Open(const std::string& name) {
    TMediaManager& ogg = managers_->OggMan();
    return *ogg.Find(ogg.Open(name));
  }
  void Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    library_.Mixer().Mix(out);
  }

  testing::TempFolder game_;
  std::unique_ptr<TVrFileManager> files_;
  TKestMediaLibrary library_;
  std::unique_ptr<TMediaManagers> managers_;
  std::vector<std::string> notes_;
};

TEST_F(WaveItems, ALoopNeverEndsAndAOneShotEndsAfterItsTail) {
  TDMediaItem& loop = Open("tone.wav");
  TDMediaItem& once = Open("tone.wav");
  EXPECT_EQ(loop.GetLen(), 500);
  loop.SetAutoRepeat(true);
  loop.SetVol(-20);
  EXPECT_EQ(loop.GetVol(), -20);
  loop.Play();
  once.Play();
  for (int i = 0; i < 100; ++i) {
    Pull(441);
    ASSERT_FALSE(loop.IsEnd()) << i;
  }
  EXPECT_TRUE(once.IsEnd());
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(loop.IsPlaying());
  once.SetPosition(3);  // 529.2 bytes, floored to 528: 2.99 ms
  EXPECT_FALSE(once.IsEnd());
  EXPECT_EQ(once.GetPosition(), 3);
}

TEST_F(WaveItems, SoundOffHoldsItAndRefusedFilesSaySoundDataIsInvalid) {
  managers_->SetSoundOn(false);
  TDMediaItem& item = Open("tone.wav");
  item.Play();
  Pull(4410);
  EXPECT_FALSE(item.IsPlaying());
  managers_->SetSoundOn(true);
  EXPECT_TRUE(item.IsPlaying());
  TDMediaItem& bad = Open("bad.wav");
  bad.Play();
  EXPECT_FALSE(bad.IsPlaying());
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find(cp932::FromUtf8("サウンドデータが不正です")), std::string::npos);
}

}  // namespace
}  // namespace kest::media
