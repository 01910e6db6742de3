/*
 * Tests the CD-audio manager, which plays tracks stored as files under a CDDA folder of the game
 * in ogg, flac, wav or mp3. Each test writes sine tracks into a temporary folder, builds a file
 * manager over it with optical mounts off, and opens items through the media managers by "CD_n"
 * names. Playback moves forward only when stereo frames are pulled from the library's mixer, so
 * positions, ends, frequencies and peaks are all checked after a pull. At 44,100 Hz, 44,100 frames
 * are one second.
 */
#include <gtest/gtest.h>

#include "core/cp932.h"
#include "media/managers.h"
#include "media/wav_writer.h"
#include "support/ffmpeg_fixtures.h"
#include "support/sound_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::media {
namespace {

// The peak of every test sine; the volume test compares the output against fractions of it.
constexpr int kAmplitude = 12000;

// 2.5 seconds of a sine, stereo at 44,100 Hz, in the format of the extension.
Bytes Track(const std::string& extension, double hz) {
  // 110,250 frames at 44,100 Hz is 2.5 s, which GetLen reports as 2000: whole seconds, in
  // milliseconds.
  const std::vector<std::int16_t> sine = test::Sine(44100, 2, hz, kAmplitude, 110250);
  if (extension == "ogg") return test::EncodeVorbis(2, 44100, sine);
  if (extension == "wav") return MakeWav16(2, 44100, sine);
  if (extension == "flac") return test::EncodeWithFfmpeg("flac", "flac", 2, 44100, sine);
  return test::EncodeWithFfmpeg("mp3", "libmp3lame", 2, 44100, sine);
}

class CddaTest : public ::testing::Test {
 protected:
  // Tests write their tracks into game_ first, then call this; notes from the managers collect in
  // notes_.
  void Make() {
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
    managers_ = std::make_unique<TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); },
                                                 SoundOptions{.sound_font = ""});
  }
  // Dereferences the found item with no check; the missing-track test shows that even a missing
  // name yields an item.
  TDMediaItem& Open(const std::string& name) {
    TMediaManager& cdda = managers_->CddaMan();
    return *cdda.Find(cdda.Open(name));
  }
  // Twice as many samples as frames, because the output is interleaved stereo.
  std::vector<std::int16_t> Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    library_.Mixer().Mix(out);
    return out;
  }

  testing::TempFolder game_;
  std::unique_ptr<TVrFileManager> files_;
  TKestMediaLibrary library_;
  std::unique_ptr<TMediaManagers> managers_;
  std::vector<std::string> notes_;
};

TEST_F(CddaTest, TrackPlaysInEveryFormatInWholeSeconds) {
  for (const std::string extension : {"ogg", "flac", "wav", "mp3"}) {
    SCOPED_TRACE(extension);
    // Each format gets its own folder and managers, so its file is the only track present.
    testing::TempFolder game;
    game.Write("CDDA/Track02." + extension, Track(extension, 441));
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game.Path().string());
    TKestMediaLibrary library;
    std::vector<std::string> notes;
    TMediaManagers managers(*files_, library, [&notes](const std::string& note) { notes.push_back(note); }, SoundOptions{.sound_font = ""});
    TMediaManager& cdda = managers.CddaMan();
    ASSERT_EQ(managers.ManagerFor("CD_2"), &cdda);
    TDMediaItem& track = *cdda.Find(cdda.Open("CD_2"));
    EXPECT_TRUE(notes.empty()) << (notes.empty() ? "" : cp932::ToUtf8Lenient(notes[0]));
    EXPECT_EQ(track.GetLen(), 2000);
    track.Play();
    // 66,150 frames are 1.5 s, which the position reports as 1000.
    std::vector<std::int16_t> out(66150 * 2);
    library.Mixer().Mix(out);
    EXPECT_TRUE(track.IsPlaying());
    EXPECT_EQ(track.GetPosition(), 1000);
    // Skips the first 22,050 frames (0.5 s) before measuring.
    const std::vector<std::int16_t> later(out.begin() + 22050 * 2, out.end());
    EXPECT_NEAR(test::MeasureHz(later, 2, 0, 44100), 441, 2);
    EXPECT_NEAR(test::Peak(later, 2, 1), kAmplitude, kAmplitude / 10);
  }
}

TEST_F(CddaTest, FormatsAreTriedInOrderAndMissingTracksNeverPlay) {
  game_.Write("cdda/track02.wav", Track("wav", 882));
  // Both track02 files exist; measuring 441 Hz rather than 882 shows that ogg is tried before wav.
  game_.Write("cdda/track02.ogg", Track("ogg", 441));
  game_.Write("cdda/track123.wav", Track("wav", 882));
  game_.Write("cdda/track3.wav", Track("wav", 882));  // one digit: not a ripped track's name
  Make();
  TDMediaItem& two = Open("CD_02");
  two.Play();
  const std::vector<std::int16_t> out = Pull(22050);
  EXPECT_NEAR(test::MeasureHz(std::vector<std::int16_t>(out.begin() + 4410 * 2, out.end()), 2, 0, 44100), 441, 2);
  EXPECT_EQ(Open("CD_123").GetLen(), 2000);
  EXPECT_TRUE(notes_.empty());
  // Each of these names opens an item that never plays, never ends and has length 0, with one note
  // each, four in all.
  for (const char* name : {"CD_3", "CD_x", "CD_", "CD_-2"}) {
    TDMediaItem& missing = Open(name);
    missing.Play();
    Pull(441);
    EXPECT_FALSE(missing.IsPlaying()) << name;
    EXPECT_FALSE(missing.IsEnd()) << name;
    EXPECT_EQ(missing.GetLen(), 0) << name;
  }
  EXPECT_EQ(notes_.size(), 4u);
}

TEST_F(CddaTest, OneTrackAtATimeAndPositionsSetAsideApplyAtPlay) {
  game_.Write("cdda/track01.wav", Track("wav", 441));
  game_.Write("cdda/track02.wav", Track("wav", 882));
  Make();
  TDMediaItem& one = Open("CD_1");
  TDMediaItem& two = Open("CD_2");
  one.Play();
  // 1.1 s of play reads as 1000.
  Pull(44100 + 4410);
  EXPECT_EQ(one.GetPosition(), 1000);
  two.SetPosition(1700);  // not current: kept for its play
  EXPECT_EQ(two.GetPosition(), 1000);
  EXPECT_TRUE(one.IsPlaying());
  two.Play();
  // Playing a second track stops the first.
  EXPECT_FALSE(one.IsPlaying());
  EXPECT_TRUE(two.IsPlaying());
  Pull(4410);
  // Started at 1700, 0.1 s later it is at 1800, which reads as 1000. The next 44,100 frames take
  // it to 2.8 s, past the 2.5 s end.
  EXPECT_EQ(two.GetPosition(), 1000);
  EXPECT_EQ(one.GetPosition(), 1000);
  Pull(44100);
  EXPECT_TRUE(two.IsEnd());
}

TEST_F(CddaTest, VolumeIsTheCdLinesLinearGain) {
  game_.Write("cdda/track02.wav", Track("wav", 441));
  Make();
  TDMediaItem& track = Open("CD_2");
  track.Play();
  struct Case {
    std::int32_t volume;
    double gain;
  };
  // Gain is 1 + volume / 5000, clamped to 0..1: -2500 gives 0.5, -4000 gives 0.2, and 300 stays at
  // 1.
  for (const Case c : {Case{0, 1.0}, Case{-2500, 0.5}, Case{-4000, 0.2}, Case{-5000, 0.0}, Case{-9000, 0.0}, Case{300, 1.0}}) {
    track.SetVol(c.volume);
    EXPECT_EQ(track.GetVol(), c.volume);
    const std::vector<std::int16_t> out = Pull(4410);
    // The tolerance is 1% of the amplitude plus 2.
    EXPECT_NEAR(test::Peak(out, 2, 0), kAmplitude * c.gain, kAmplitude * 0.01 + 2) << c.volume;
  }
}

}  // namespace
}  // namespace kest::media
