// Sound end to end: a title plays a looping tone, fades it out and switches sound off, run
// headless with --audio-out; the mixed output is read back and listened to in numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/byte_reader.h"
#include "demo_run.h"
#include "e2e_support.h"
#include "media/midi_synth.h"
#include "media/wav_writer.h"
#include "support/ffmpeg_fixtures.h"
#include "support/sound_fixtures.h"

namespace kest::testing {
namespace {

constexpr int kFrames = 250;  // 4,000 ms of virtual time at 16 ms

class MediaE2E : public TitleRun {
 protected:
  void SetUp() override {
    WriteTitle({{"start.kss",
                 "Wait 480\n"
                 "Sound PR_NAME: \"tone\", PR_SOURCE: \"tone.wav\", PR_REPEAT: TRUE, PR_VOLUME: 1000\n"
                 "Wait 1000\n"
                 "MovieStop \"tone\", 800, TRUE\n"
                 "VarNew faded, type: int, value: @TickCount\n"
                 "Calc @SoundON = FALSE\n"
                 "Sound PR_NAME: \"muted\", PR_SOURCE: \"tone.wav\", PR_REPEAT: TRUE\n"
                 "Wait 10000\n"}});
    Compile();
    // One second of 441 Hz at 22,050 Hz mono: a whole number of periods, so the loop is seamless.
    const Bytes tone = media::MakeWav16(1, 22050, test::Sine(22050, 1, 441, 12000, 22050));
    folder_.Write("game/tone.wav", tone);
  }

  std::vector<std::int16_t> Samples(const std::string& file) {
    const std::string bytes = ReadText(folder_.File(file));
    EXPECT_GE(bytes.size(), 44u);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
  }
};

// The part of the output from `from_ms` to `to_ms`, interleaved stereo.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, int from_ms, int to_ms) {
  const std::size_t from = static_cast<std::size_t>(from_ms) * 441 / 10 * 2, to = static_cast<std::size_t>(to_ms) * 441 / 10 * 2;
  return std::vector<std::int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST_F(MediaE2E, TheMixedOutputRepeatsAndSoundsAsTheScriptSays) {
  for (const char* file : {"a.wav", "b.wav"}) {
    const ProgramRun run = Play({"--frames", std::to_string(kFrames), "--audio-out", folder_.File(file)});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::string a = ReadText(folder_.File("a.wav")), b = ReadText(folder_.File("b.wav"));
  EXPECT_EQ(a, b);  // two runs, the same bytes
  // The header says 44,100 Hz, 16-bit stereo, and there are exactly the frames of the virtual time.
  ASSERT_EQ(a.size(), 44u + kFrames * 16 * 441 / 10 * 4);
  EXPECT_EQ(a.substr(0, 4), "RIFF");
  EXPECT_EQ(static_cast<std::uint8_t>(a[24]) | static_cast<std::uint8_t>(a[25]) << 8, 44100);

  const std::vector<std::int16_t> samples = Samples("a.wav");
  const auto silent = [](const std::vector<std::int16_t>& part) {
    return std::all_of(part.begin(), part.end(), [](std::int16_t s) { return s == 0; });
  };
  EXPECT_TRUE(silent(Slice(samples, 0, 400)));  // before the first sound
  const std::vector<std::int16_t> playing = Slice(samples, 600, 1400);
  EXPECT_NEAR(test::MeasureHz(playing, 2, 0, 44100), 441, 1.5);
  EXPECT_NEAR(test::Peak(playing, 2, 0), 12000, 100);
  EXPECT_NEAR(test::Peak(playing, 2, 1), 12000, 100);
  // The fade-out falls linearly on the decibel scale to half-way to silence (-50 dB), then the
  // sound goes.
  const auto faded = std::stoi(Value("faded"));
  ASSERT_GT(faded, 2200);
  int previous = 32767;
  for (int at = faded - 800; at + 100 <= faded; at += 100) {
    const int peak = test::Peak(Slice(samples, at, at + 100), 2, 0);
    if (at == faded - 800) {
      EXPECT_GT(peak, 6000);
    }
    EXPECT_LE(peak, previous) << at;
    previous = peak;
  }
  EXPECT_LT(previous, 12000 / 100);
  // Sound off: the second sound stays silent.
  EXPECT_TRUE(silent(Slice(samples, faded + 32, 4000)));
}

// With "DirectSound" off the sounds play through the player's own wave output: blocks of
// DelayTime queued ahead, the same tone at the same level.
TEST_F(MediaE2E, TheOwnWaveOutputPlaysWhenDirectSoundIsOff) {
  WriteFile("game.ini", "[Sound]\r\nDirectSound=0\r\nDelayTime=100\r\n");
  const ProgramRun run =
      Play({"--frames", "100", "--ini", folder_.File("game.ini"), "--audio-out", folder_.File("own.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::int16_t> samples = Samples("own.wav");
  ASSERT_EQ(samples.size(), 100u * 16 * 441 / 10 * 2);
  const std::vector<std::int16_t> playing = Slice(samples, 700, 1500);
  EXPECT_NEAR(test::MeasureHz(playing, 2, 0, 44100), 441, 1.5);
  EXPECT_NEAR(test::Peak(playing, 2, 0), 12000, 100);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 2 * 441 * 40, [](std::int16_t s) { return s == 0; }));
}

// In the background the sound pauses where it was and comes back from there.
TEST_F(MediaE2E, TheBackgroundPausesWhatPlaysAndTheForegroundResumesIt) {
  const ProgramRun run = Play({"--frames", "150", "--audio-out", folder_.File("bg.wav")},
                              "60 deactivate\n"
                              "100 activate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::int16_t> samples = Samples("bg.wav");
  const auto silent = [](const std::vector<std::int16_t>& part) {
    return std::all_of(part.begin(), part.end(), [](std::int16_t s) { return s == 0; });
  };
  EXPECT_FALSE(silent(Slice(samples, 700, 950)));
  EXPECT_TRUE(silent(Slice(samples, 1000, 1580)));  // frames 60 to 99 in the background
  EXPECT_FALSE(silent(Slice(samples, 1650, 2400)));
  // The tone goes on where it stopped: 441 Hz still, at its level.
  EXPECT_NEAR(test::MeasureHz(Slice(samples, 1650, 2400), 2, 0, 44100), 441, 1.5);
  EXPECT_NEAR(test::Peak(Slice(samples, 1650, 2400), 2, 0), 12000, 100);
}

TEST_F(MediaE2E, AudioOutNeedsHeadless) {
  const ProgramRun run =
      RunProgram({KESTPLAYER_BINARY, folder_.File("game"), "--audio-out", folder_.File("x.wav")}, folder_.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--audio-out needs --headless"), std::string::npos) << run.err;
}

// "@MidiPort" names the one port, "@MidiPorts" lists it; an unknown name selects the first.
TEST_F(TitleRun, MidiPortsAreAnsweredByTheSoundLayer) {
  if (!media::FindSoundFont()) GTEST_SKIP() << "no General MIDI sound font installed (scripts/install-deps installs one)";
  WriteTitle({{"start.kss",
               "VarNew port, type: str, value: @MidiPort\n"
               "VarNew first, type: str, value: @MidiPorts[0]\n"
               "VarNew second, type: str, value: @MidiPorts[1]\n"
               "Calc @MidiPort = \"no such port\"\n"
               "VarNew after, type: str, value: @MidiPort\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("port"), "MIDIマッパー");
  EXPECT_EQ(Value("first"), "MIDIマッパー");
  EXPECT_EQ(Value("second"), "");
  EXPECT_EQ(Value("after"), "MIDIマッパー");
}

// The demo's music room: the Ogg loop on its button, a click, the fade-out stop, and the sound
// switch's lamp, heard through --audio-out.
TEST_F(DemoRun, TheMusicRoomPlaysItsLoopFadesItAndFallsSilentWithSoundOff) {
  const ProgramRun run = Run({"--headless", "--frames", "260", "--save-dir", SaveDir(), "--audio-out",
                              work_.File("room.wav")},
                             "2 event music.ksb\n"
                             "10 click 100 60\n"    // the loop
                             "90 click 240 60\n"    // the click
                             "120 click 380 60\n"   // stop, fading over 1,000 ms
                             "200 click 490 60\n"   // sound off
                             "205 click 100 60\n");  // the loop again, silent
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadText(work_.File("room.wav"));
  ASSERT_EQ(bytes.size(), 44u + 260 * 16 * 441 / 10 * 4);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  const auto silent = [](const std::vector<std::int16_t>& part) {
    return std::all_of(part.begin(), part.end(), [](std::int16_t s) { return s == 0; });
  };
  EXPECT_TRUE(silent(Slice(samples, 0, 150)));
  const std::vector<std::int16_t> loop = Slice(samples, 400, 1400);
  EXPECT_NEAR(test::MeasureHz(loop, 2, 0, 44100), 441, 1.5);
  EXPECT_NEAR(test::Peak(loop, 2, 1), 9000, 300);
  // The fade's fall, from 120 frames on: each tenth of a second no louder than the one before.
  int previous = 32767;
  for (int at = 2000; at < 2900; at += 100) {
    const int peak = test::Peak(Slice(samples, at, at + 100), 2, 0);
    EXPECT_LE(peak, previous + 50) << at;
    previous = peak;
  }
  EXPECT_LT(previous, 9000 / 8);
  EXPECT_TRUE(silent(Slice(samples, 3100, 4160)));
}

// The music room's MIDI tune (FluidSynth with the General MIDI font): silent until its button,
// music after it, and the stop button fades it out.
TEST_F(DemoRun, TheMusicRoomPlaysItsMidiTune) {
  if (!media::FindSoundFont()) GTEST_SKIP() << "no General MIDI sound font installed (scripts/install-deps installs one)";
  const ProgramRun run = Run({"--headless", "--frames", "220", "--save-dir", SaveDir(), "--audio-out", work_.File("tune.wav")},
                             "2 event music.ksb\n"
                             "10 click 100 120\n"   // the tune
                             "120 click 380 60\n");  // stop, fading over 1,000 ms
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadText(work_.File("tune.wav"));
  ASSERT_EQ(bytes.size(), 44u + 220 * 16 * 441 / 10 * 4);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  EXPECT_EQ(test::Peak(Slice(samples, 0, 150), 2, 0), 0);
  const int playing = test::Peak(Slice(samples, 300, 1900), 2, 0);
  EXPECT_GT(playing, 2000);
  EXPECT_LT(test::Peak(Slice(samples, 3100, 3500), 2, 0), playing / 8);
}

// The music room's movie in both modes: laid over the scene at (200, 160) at full size, drawn as
// a picture at (400, 160) at half size. Both show the frame of the movie's time (the picture at
// most one look for new pictures behind), and the room's audio stays as it was: the movie is
// silent.
TEST_F(DemoRun, TheMusicRoomShowsItsMovieInBothModes) {
  const ProgramRun run = Run({"--headless", "--frames", "80", "--save-dir", SaveDir(), "--screenshot",
                              "40:" + work_.File("early.png"), "--screenshot", "79:" + work_.File("late.png")},
                             "2 event music.ksb\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto frame_at = [](const DecodedImage& image, int x, int y) {
    const std::uint32_t p = Pixel(image, x, y);
    return test::MovieFrameNumber(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                  static_cast<std::uint8_t>(p));
  };
  // The movies start in frame 2's script: after frame N they have run about (N - 3) × 16 ms.
  for (const auto& [name, frame] : {std::pair{"early.png", 40}, std::pair{"late.png", 79}}) {
    SCOPED_TRACE(name);
    const DecodedImage shot = Screenshot(name);
    const int due = (frame - 3) * 16 / 40;
    EXPECT_NEAR(frame_at(shot, 280, 220), due, 1);  // the overlay
    // The picture is looked for at most every 32 ms of the tick: up to one look behind.
    EXPECT_GE(frame_at(shot, 440, 190), due - 2);
    EXPECT_LE(frame_at(shot, 440, 190), due);
    EXPECT_EQ(frame_at(shot, 195, 220), -1);        // the room beside them
    EXPECT_EQ(frame_at(shot, 485, 190), -1);
  }
}

}  // namespace
}  // namespace kest::testing
