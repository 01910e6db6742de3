// Movies through FFmpeg over our streams: size, length, the frame of each time on the movie's
// clock (its sound as pulled, else the tick), NeedPaint, seeking, the end and repeat, the sound
// in the mixer, and the files refused when opened. Windows-Media sound through WmpMan.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/managers.h"
#include "media/movie.h"
#include "media/wav_writer.h"
#include "support/ffmpeg_fixtures.h"
#include "support/sound_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::media {
namespace {

constexpr int kFrameMs = 40;  // the fixtures run at 25 frames a second

const Bytes& Fixture(const std::string& which) {
  static const Bytes asf = test::EncodeMovie(test::AsfMovie());
  static const Bytes mpeg = test::EncodeMovie(test::MpegMovie());
  static const Bytes silent_asf = [] {
    test::MovieSpec spec = test::AsfMovie();
    spec.audio_codec.clear();
    return test::EncodeMovie(spec);
  }();
  if (which == "asf") return asf;
  if (which == "mpeg") return mpeg;
  return silent_asf;
}

std::unique_ptr<TStream> StreamOf(const Bytes& bytes, std::string name = "movie") {
  return std::make_unique<TMemoryStream>(bytes, std::move(name));
}

// The number of the frame a BGRX picture shows, read at its centre.
int FrameShown(const std::vector<std::uint8_t>& picture, int width, int height) {
  const std::uint8_t* p = picture.data() + (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
  return test::MovieFrameNumber(p[2], p[1], p[0]);
}

double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Each fixture decoded in the call that needs it, and decoded ahead by workers with every call
// waiting for what it needs (as a headless run does): both must show and sound the same.
class MovieFixtures : public ::testing::TestWithParam<std::tuple<const char*, DecodeMode>> {
 protected:
  static const Bytes& Movie() { return Fixture(std::get<0>(GetParam())); }
  static DecodeMode Mode() { return std::get<1>(GetParam()); }
};

TEST_P(MovieFixtures, SizeLengthAndTheFrameOfEachTime) {
  const std::shared_ptr<TMovie> movie = TMovie::Open(StreamOf(Movie()));
  if (Mode() != DecodeMode::kInline) movie->StartPictureWorker(true);
  EXPECT_EQ(movie->Width(), 64);
  EXPECT_EQ(movie->Height(), 48);
  EXPECT_NEAR(static_cast<double>(movie->LengthMs()), 2000.0, kFrameMs);
  EXPECT_TRUE(movie->HasSound());
  for (const std::int64_t t : {0, 39, 40, 41, 519, 1000, 1500, 1961}) {
    SCOPED_TRACE(t);
    movie->ShowFrameAt(t);
    EXPECT_EQ(FrameShown(movie->Picture(), 64, 48), t / kFrameMs);
  }
  // A seek backwards and one forwards land on the frame of their time.
  for (const std::int64_t t : {200, 1800, 0}) {
    SCOPED_TRACE(t);
    movie->Seek(t);
    EXPECT_EQ(FrameShown(movie->Picture(), 64, 48), t / kFrameMs);
  }
}

// The library's clock is the movie's sound as the output pulls it: NeedPaint says true only once
// a pull reached a new frame, and the picture read is the frame of the position.
TEST_P(MovieFixtures, ClockFollowsThePulledSoundAndNeedPaintOnlyAfterANewPicture) {
  TKestMediaLibrary library;
  library.SetDecodeMode(Mode());
  const MediaHandle movie = library.VidmanAdd(StreamOf(Movie()), true);
  ASSERT_NE(movie, 0);
  EXPECT_EQ(library.VideoGetSourceWidth(movie), 64);
  EXPECT_EQ(library.VideoGetSourceHeight(movie), 48);
  EXPECT_TRUE(library.VideoNeedPaint(movie));  // the first picture
  library.VideoPicture(movie);
  EXPECT_FALSE(library.VideoNeedPaint(movie));
  library.VideoPlay(movie);
  std::vector<std::int16_t> out(441 * 2);  // 10 ms a pull
  std::vector<bool> need;
  for (int pull = 0; pull < 8; ++pull) {
    library.Mixer().Mix(out);
    need.push_back(library.VideoNeedPaint(movie));
    if (need.back()) {
      const std::vector<std::uint8_t>* picture = library.VideoPicture(movie);
      EXPECT_EQ(FrameShown(*picture, 64, 48), library.VideoGetPosition(movie) / kFrameMs);
    }
  }
  // 10..80 ms: frame 1 at 40 ms, frame 2 at 80 ms.
  EXPECT_EQ(need, (std::vector<bool>{false, false, false, true, false, false, false, true}));
  EXPECT_EQ(library.VideoGetPosition(movie), 80);
  // The tone is in the output.
  EXPECT_NEAR(Rms(out), 8000 / std::sqrt(2.0), 1200);
  library.VideoSetVol(movie, -10000);
  library.Mixer().Mix(out);
  EXPECT_EQ(Rms(out), 0);
}

TEST_P(MovieFixtures, PlaysToItsEndAndARepeatStartsAgain) {
  TKestMediaLibrary library;
  library.SetDecodeMode(Mode());
  const MediaHandle movie = library.VidmanAdd(StreamOf(Movie()), false);
  library.VideoSetPosition(movie, 1900);
  EXPECT_EQ(FrameShown(*library.VideoPicture(movie), 64, 48), 1900 / kFrameMs);
  library.VideoPlay(movie);
  std::vector<std::int16_t> out(4410 * 2);
  for (int i = 0; i < 3; ++i) library.Mixer().Mix(out);
  EXPECT_TRUE(library.VideoIsEnd(movie));
  EXPECT_FALSE(library.VideoIsPlaying(movie));
  EXPECT_EQ(FrameShown(*library.VideoPicture(movie), 64, 48), 49);  // the last frame stays
  EXPECT_TRUE(library.VideoIsEnd(movie));  // latched until the position is set
  library.VideoSetPosition(movie, 1900);
  EXPECT_FALSE(library.VideoIsEnd(movie));
  library.VideoSetAutoRepeat(movie, true);
  library.VideoPlay(movie);
  for (int i = 0; i < 2; ++i) library.Mixer().Mix(out);  // 1900 + 200 ms: 100 ms into the next round
  EXPECT_FALSE(library.VideoIsEnd(movie));
  EXPECT_NEAR(library.VideoGetPosition(movie), 100, kFrameMs);
  EXPECT_EQ(FrameShown(*library.VideoPicture(movie), 64, 48), library.VideoGetPosition(movie) / kFrameMs);
}

// In a window the workers never hold up a call: a movie opened, played, sought and closed over
// and over ends its workers each time, and the picture catches up with the clock.
TEST(MovieInAWindow, WorkersEndWithTheMovieAndThePictureFollowsTheClock) {
  TKestMediaLibrary library;
  library.SetDecodeMode(DecodeMode::kWindow);
  std::vector<std::int16_t> out(441 * 2);  // 10 ms a pull
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const MediaHandle movie = library.VidmanAdd(StreamOf(Fixture(round % 2 ? "asf" : "mpeg")), round % 3 == 0);
    library.VideoPlay(movie);
    library.VideoSetPosition(movie, 1000 + 100 * round);
    // The seek decoded the first 2,048 frames of sound at once: these pulls never wait for more.
    for (int pull = 0; pull < 4; ++pull) library.Mixer().Mix(out);
    const std::int32_t position = library.VideoGetPosition(movie);
    EXPECT_GE(position, 1000 + 100 * round);
    library.VideoPause(movie);
    int shown = -1;
    for (int attempt = 0; attempt < 5000 && shown != position / kFrameMs; ++attempt) {
      shown = FrameShown(*library.VideoPicture(movie), 64, 48);
      if (shown != position / kFrameMs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(shown, position / kFrameMs);
    library.VidmanDel(movie);
    EXPECT_EQ(library.VideoGetLen(movie), 0);
  }
  EXPECT_EQ(library.Mixer().UnderrunCount().pulls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MovieFixtures,
                         ::testing::Combine(::testing::Values("asf", "mpeg"),
                                            ::testing::Values(DecodeMode::kInline, DecodeMode::kWait)));

// Without sound the movie runs on the tick given to the library (virtual in a headless run).
TEST(MovieClock, WithoutSoundTheTickDrivesIt) {
  TKestMediaLibrary library;
  std::uint32_t tick = 0xFFFFFF00u;  // across the tick's wrap
  library.SetTick([&tick] { return tick; });
  const MediaHandle movie = library.VidmanAdd(StreamOf(Fixture("silent")), true);
  EXPECT_EQ(library.VideoGetPosition(movie), 0);
  library.VideoPlay(movie);
  tick += 500;
  EXPECT_EQ(library.VideoGetPosition(movie), 500);
  EXPECT_EQ(FrameShown(*library.VideoPicture(movie), 64, 48), 500 / kFrameMs);
  library.VideoPause(movie);
  tick += 700;
  EXPECT_EQ(library.VideoGetPosition(movie), 500);
  EXPECT_TRUE(library.VideoIsPaused(movie));
  library.VideoPlay(movie);
  tick += 2000;
  EXPECT_TRUE(library.VideoIsEnd(movie));
  EXPECT_EQ(library.VideoGetPosition(movie), library.VideoGetLen(movie));
  library.VideoSetAutoRepeat(movie, true);
  library.VideoSetPosition(movie, 1800);
  tick += 400;  // 200 ms past the end
  EXPECT_FALSE(library.VideoIsEnd(movie));
  EXPECT_NEAR(library.VideoGetPosition(movie), 200, kFrameMs);
  EXPECT_EQ(FrameShown(*library.VideoPicture(movie), 64, 48), library.VideoGetPosition(movie) / kFrameMs);
}

TEST(MovieClock, AFreedHandleAnswersZero) {
  TKestMediaLibrary library;
  const MediaHandle movie = library.VidmanAdd(StreamOf(Fixture("asf")), true);
  library.VidmanDel(movie);
  EXPECT_EQ(library.VideoGetLen(movie), 0);
  EXPECT_EQ(library.VideoPicture(movie), nullptr);
  EXPECT_FALSE(library.VideoPlay(movie));
  const MediaHandle next = library.VidmanAdd(StreamOf(Fixture("asf")), true);
  EXPECT_NE(next, movie);  // a handle is never given again
  EXPECT_EQ(library.VideoGetLen(movie), 0);
}

// Files refused when opened, each with the file's name and what is wrong.
TEST(MovieOpen, RefusesWhatItCannotShow) {
  const Bytes& good = Fixture("asf");
  test::MovieSpec huge{.container = "avi", .video_codec = "mpeg4", .width = 4112, .height = 16, .frames = 1};
  test::MovieSpec largest{.container = "avi", .video_codec = "mpeg4", .width = 4096, .height = 16, .frames = 1};
  const struct {
    const char* what;
    Bytes bytes;
    const char* fault;  // empty: opens
  } kCases[] = {
      {"empty", {}, "empty"},
      {"truncated to its header", Bytes(good.begin(), good.begin() + 300), "not a movie"},
      {"a WAV file", MakeWav16(1, 22050, test::Sine(22050, 1, 440, 8000, 2205)), "pictures"},
      {"sound only", test::EncodeWma(2, 44100, test::Sine(44100, 2, 1000, 8000, 44100)), "no pictures"},
      {"wider than 4096", test::EncodeMovie(huge), "4112 x 16"},
      {"4096 wide", test::EncodeMovie(largest), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (*c.fault == '\0') {
      EXPECT_EQ(TMovie::Open(StreamOf(c.bytes, "ok.mpg"))->Width(), 4096);
      continue;
    }
    try {
      TMovie::Open(StreamOf(c.bytes, "bad.wmv"));
      ADD_FAILURE() << "opened";
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find("bad.wmv"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << error.what();
    }
  }
}

// Damage after the first frames: the movie plays what it can and ends, without a crash or a
// hang; its clock still reaches the end.
TEST(MovieOpen, DamageMidStreamEndsAsAtTheEnd) {
  for (const char* which : {"asf", "mpeg"}) {
    SCOPED_TRACE(which);
    Bytes damaged = Fixture(which);
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 600; ++i) damaged[i] = static_cast<std::uint8_t>(i * 131);
    Bytes truncated(Fixture(which).begin(), Fixture(which).begin() + static_cast<std::ptrdiff_t>(Fixture(which).size() / 2));
    for (const Bytes* bytes : {&damaged, &truncated}) {
      TKestMediaLibrary library;
      const MediaHandle movie = library.VidmanAdd(StreamOf(*bytes), true);
      library.VideoPlay(movie);
      std::vector<std::int16_t> out(4410 * 2);
      int pulls = 0;
      while (!library.VideoIsEnd(movie) && pulls < 40) {
        library.Mixer().Mix(out);
        library.VideoPicture(movie);
        ++pulls;
      }
      EXPECT_TRUE(library.VideoIsEnd(movie));
      EXPECT_LE(pulls, 21);  // at most the movie's 2 s
    }
  }
}

// ---------------------------------------------------------------- managers

class MediaFiles : public ::testing::Test {
 protected:
  void Make() {
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
    managers_ = std::make_unique<TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); },
                                                 SoundOptions{.sound_font = ""});
  }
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

TEST_F(MediaFiles, WindowsMediaSoundPlaysAndLatchesItsEnd) {
  game_.Write("tone.wma", test::EncodeWma(2, 44100, test::Sine(44100, 2, 1000, 8000, 44100)));
  game_.Write("movie.wmv", Fixture("asf"));  // a movie played as sound gives its sound
  game_.Write("broken.wma", Bytes(40, 0x30));
  Make();
  TMediaManager& wmp = *managers_->ManagerFor("tone.wma");
  for (const char* name : {"tone.wma", "movie.wmv"}) {
    SCOPED_TRACE(name);
    TDMediaItem& item = *wmp.Find(wmp.Open(name));
    EXPECT_NEAR(item.GetLen(), std::string(name) == "tone.wma" ? 1000 : 2000, 60);
    item.Play();
    Pull(4410);
    EXPECT_NEAR(Rms(Pull(4410)), 8000 / std::sqrt(2.0), 1200);
    item.SetPosition(item.GetLen() - 50);
    Pull(4410);
    EXPECT_TRUE(item.IsEnd());
    Pull(441);
    EXPECT_TRUE(item.IsEnd());
    item.SetPosition(0);
    EXPECT_FALSE(item.IsEnd());
    item.Pause();
  }
  TDMediaItem& broken = *wmp.Find(wmp.Open("broken.wma"));
  broken.Play();
  EXPECT_EQ(broken.GetLen(), 0);
  EXPECT_EQ(Rms(Pull(441)), 0);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find("broken.wma"), std::string::npos);
}

TEST_F(MediaFiles, VideoManOpensMoviesAsRangeStreamsAndRefusesWithANote) {
  game_.Write("movie.wmv", Fixture("asf"));
  game_.Write("movie.mpg", Fixture("mpeg"));
  game_.Write("tone.wma", test::EncodeWma(2, 44100, test::Sine(44100, 2, 1000, 8000, 4410)));
  Make();
  TVideoManager& video = managers_->VideoMan();
  for (const char* name : {"movie.wmv", "movie.mpg"}) {
    TVideoItem& item = *video.FindMovie(video.OpenMovie(name, true));
    EXPECT_TRUE(item.HasMovie()) << name;
    EXPECT_EQ(item.SourceWidth(), 64);
  }
  TVideoItem& sound_only = *video.FindMovie(video.OpenMovie("tone.wma", false));
  EXPECT_FALSE(sound_only.HasMovie());
  EXPECT_EQ(sound_only.GetLen(), 0);
  EXPECT_EQ(sound_only.Picture(), nullptr);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find("tone.wma"), std::string::npos);
  // Movies are not part of the sound switch.
  managers_->SetSoundOn(false);
  TVideoItem& item = *video.FindMovie(video.OpenMovie("movie.mpg", true));
  item.Play();
  Pull(4410);
  EXPECT_EQ(item.GetPosition(), 100);
}

}  // namespace
}  // namespace kest::media
