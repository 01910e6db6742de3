// Decoding ahead on worker threads: a pull in a window never waits on a slow decoder (what is
// missing is counted silence, and nothing of the sound is lost); a pull that waits gives
// exactly what decoding in the pull gives, through seeks, repeats and ends; seeking primes the
// queue; a voice's worker ends with it.

#include "media/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "media/media_library.h"
#include "media/mixer.h"
#include "support/sound_fixtures.h"
#include "vfs/stream.h"

namespace kest::media {
namespace {

// Reads wait while the gate is closed.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = true;
  void Set(bool value) {
    {
      std::lock_guard guard(lock);
      open = value;
    }
    changed.notify_all();
  }
  void Pass() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return open; });
  }
};

// Frame f of the sound holds f + 1 on both channels (wrapping at 30,000), so silence (0) is
// never a frame of it. Optionally slow: each read passes the gate and sleeps.
class TNumberSource final : public TRateConverter {
 public:
  TNumberSource(std::int64_t length, std::shared_ptr<Gate> gate = nullptr, std::chrono::microseconds delay = {},
                std::shared_ptr<std::atomic<bool>> destroyed = nullptr)
      : length_(length), gate_(std::move(gate)), delay_(delay), destroyed_(std::move(destroyed)) {}
  ~TNumberSource() override {
    if (destroyed_) destroyed_->store(true);
  }
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    if (gate_) gate_->Pass();
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    std::size_t done = 0;
    for (; done < frames && position_ < length_; ++done, ++position_)
      stereo[2 * done] = stereo[2 * done + 1] = static_cast<std::int16_t>(position_ % 30000 + 1);
    return done;
  }
  bool Seek(std::int64_t frame) override {
    position_ = std::clamp<std::int64_t>(frame, 0, length_);
    return true;
  }
  std::int64_t LengthFrames() const override { return length_; }

 private:
  std::int64_t length_;
  std::shared_ptr<Gate> gate_;
  std::chrono::microseconds delay_;
  std::shared_ptr<std::atomic<bool>> destroyed_;
  std::int64_t position_ = 0;
};

std::vector<std::int16_t> Pull(TMixer& mixer, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  mixer.Mix(out);
  return out;
}

std::vector<std::int16_t> Numbers(std::int64_t first, std::size_t frames) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<std::int16_t>((first + static_cast<std::int64_t>(i)) % 30000 + 1);
    out.push_back(value);
    out.push_back(value);
  }
  return out;
}

bool Silent(const std::vector<std::int16_t>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
}

TEST(DecodeAhead, AWindowPullNeverWaitsOnASlowDecoderAndLosesNothing) {
  auto gate = std::make_shared<Gate>();
  gate->Set(false);  // the decoder is stuck in its first read
  TMixer mixer;
  const VoiceId voice = mixer.Add(DecodeAhead(std::make_unique<TNumberSource>(100000, gate), DecodeMode::kWindow));
  mixer.Play(voice);
  auto first = std::async(std::launch::async, [&mixer] { return Pull(mixer, 1024); });
  const bool returned = first.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  gate->Set(true);
  ASSERT_TRUE(returned) << "the pull waited for the decoder";
  EXPECT_TRUE(Silent(first.get()));
  EXPECT_EQ(mixer.UnderrunCount().pulls, 1u);
  EXPECT_EQ(mixer.UnderrunCount().frames, 1024u);
  EXPECT_EQ(mixer.PositionFrames(voice), 0);
  EXPECT_EQ(mixer.State(voice), VoiceState::kPlaying);
  EXPECT_FALSE(mixer.Ended(voice));

  // Once the worker has decoded, the sound starts from its first frame.
  std::vector<std::int16_t> out;
  std::uint64_t silent_pulls = 1;
  for (int attempt = 0; attempt < 20000; ++attempt) {
    out = Pull(mixer, 1024);
    if (!Silent(out)) break;
    ++silent_pulls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(out, Numbers(0, 1024));
  EXPECT_EQ(mixer.PositionFrames(voice), 1024);
  EXPECT_EQ(mixer.UnderrunCount().pulls, silent_pulls);
  EXPECT_EQ(mixer.UnderrunCount().frames, silent_pulls * 1024);
  EXPECT_EQ(mixer.PullCount(), silent_pulls + 1);
}

// A seek decodes the first chunk at its place at once: the pull after it has sound.
TEST(DecodeAhead, ASeekInAWindowHasSoundForTheNextPull) {
  TMixer mixer;
  const VoiceId voice = mixer.Add(DecodeAhead(std::make_unique<TNumberSource>(100000), DecodeMode::kWindow));
  mixer.Play(voice);
  for (const std::int64_t frame : {50000, 7, 98000}) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(mixer.Seek(voice, frame));
    EXPECT_EQ(Pull(mixer, 1024), Numbers(frame, 1024));
    EXPECT_EQ(mixer.PositionFrames(voice), frame + 1024);
  }
  EXPECT_EQ(mixer.UnderrunCount().pulls, 0u);
}

TEST(DecodeAhead, ARemovedVoiceEndsItsWorkerAfterTheReadInHand) {
  auto gate = std::make_shared<Gate>();
  auto destroyed = std::make_shared<std::atomic<bool>>(false);
  gate->Set(false);
  TMixer mixer;
  const VoiceId voice = mixer.Add(
      DecodeAhead(std::make_unique<TNumberSource>(100000, gate, std::chrono::microseconds{}, destroyed), DecodeMode::kWindow));
  std::thread opener([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate->Set(true);
  });
  mixer.Remove(voice);  // waits for the stuck read, then the worker ends and the source goes
  EXPECT_TRUE(destroyed->load());
  EXPECT_FALSE(mixer.Exists(voice));
  opener.join();
}

// ---- a waiting pull gives what the pull's own decoding gives

struct PullFrames {
  std::size_t frames;
};
struct SeekTo {
  std::int64_t frame;
};
struct SetRepeat {
  bool repeat;
};
struct Play {};
using Step = std::variant<PullFrames, SeekTo, SetRepeat, Play>;

struct Outcome {
  std::vector<std::int16_t> sound;
  std::vector<std::int64_t> positions;
  std::vector<bool> ended;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Perform(TMixer& mixer, VoiceId voice, const std::vector<Step>& steps) {
  Outcome run;
  for (const Step& step : steps) {
    if (const auto* pull = std::get_if<PullFrames>(&step)) {
      const std::vector<std::int16_t> out = Pull(mixer, pull->frames);
      run.sound.insert(run.sound.end(), out.begin(), out.end());
    } else if (const auto* seek = std::get_if<SeekTo>(&step)) {
      mixer.Seek(voice, seek->frame);
    } else if (const auto* repeat = std::get_if<SetRepeat>(&step)) {
      mixer.SetRepeat(voice, repeat->repeat);
    } else {
      mixer.Play(voice);
    }
    run.positions.push_back(mixer.PositionFrames(voice));
    run.ended.push_back(mixer.Ended(voice));
  }
  return run;
}

struct Script {
  const char* what;
  std::int64_t length;
  std::vector<Step> steps;
};

std::vector<Script> Scripts() {
  const Step p333 = PullFrames{333}, p1000 = PullFrames{1000}, p4096 = PullFrames{4096};
  return {
      {"to the end in odd pulls", 10000, {Play{}, p333, p1000, p4096, p4096, p1000, p333, p4096}},
      {"a loop set before playing", 3000, {SetRepeat{true}, Play{}, p1000, p4096, p4096, p333, p4096}},
      {"a loop set after the end was decoded", 500, {Play{}, p333, SetRepeat{true}, p1000, p1000, p333}},
      {"a loop cleared after it wrapped", 3000, {SetRepeat{true}, Play{}, p1000, SetRepeat{false}, p4096, p1000}},
      {"seeks back, forth and to the end", 20000,
       {Play{}, p1000, SeekTo{15000}, p333, SeekTo{10}, p4096, SeekTo{20000}, p1000, SeekTo{19990}, p1000}},
      {"played again after its end without a seek", 1500, {Play{}, p1000, p1000, Play{}, p1000}},
      {"a seek while repeating", 5000, {SetRepeat{true}, Play{}, p4096, SeekTo{4900}, p1000, p4096}},
  };
}

TEST(DecodeAhead, AWaitingPullGivesWhatThePullsOwnDecodingGives) {
  for (const Script& script : Scripts()) {
    for (const auto delay : {std::chrono::microseconds{0}, std::chrono::microseconds{300}}) {
      SCOPED_TRACE(std::string(script.what) + (delay.count() ? ", slow decoder" : ""));
      TMixer inline_mixer, ahead_mixer;
      const VoiceId inline_voice = inline_mixer.Add(
          DecodeAhead(std::make_unique<TNumberSource>(script.length, nullptr, delay), DecodeMode::kInline));
      const VoiceId ahead_voice = ahead_mixer.Add(
          DecodeAhead(std::make_unique<TNumberSource>(script.length, nullptr, delay), DecodeMode::kWait));
      const Outcome expected = Perform(inline_mixer, inline_voice, script.steps);
      const Outcome got = Perform(ahead_mixer, ahead_voice, script.steps);
      EXPECT_EQ(got.positions, expected.positions);
      EXPECT_EQ(got.ended, expected.ended);
      EXPECT_TRUE(got.sound == expected.sound);
      EXPECT_EQ(ahead_mixer.UnderrunCount().pulls, 0u);
    }
  }
}

// The real decoders behind the library: Vorbis at the output rate, at half of it (every frame
// twice) and at an odd rate (resampled), with a loop and seeks.
TEST(DecodeAhead, VorbisThroughTheLibrarySoundsTheSameDecodedAhead) {
  for (const int rate : {44100, 22050, 32000}) {
    SCOPED_TRACE(rate);
    const Bytes ogg = test::EncodeVorbis(2, rate, test::Sine(rate, 2, 440, 9000, static_cast<std::size_t>(rate) / 2));
    const auto run = [&ogg](DecodeMode mode) {
      TKestMediaLibrary library;
      library.SetDecodeMode(mode);
      const MediaHandle voice = library.OggmanAdd(std::make_unique<TMemoryStream>(ogg, "loop.ogg"), true);
      library.OggSetAutoRepeat(voice, true);
      library.OggPlay(voice);
      std::vector<std::int16_t> sound;
      const auto pull = [&](std::size_t frames) {
        const std::vector<std::int16_t> out = Pull(library.Mixer(), frames);
        sound.insert(sound.end(), out.begin(), out.end());
      };
      for (int i = 0; i < 40; ++i) pull(1024);  // about twice round the loop
      library.OggSetPosition(voice, 333);
      pull(777);
      library.OggSetAutoRepeat(voice, false);
      for (int i = 0; i < 30; ++i) pull(1024);
      return std::make_pair(sound, library.OggIsEnd(voice));
    };
    const auto expected = run(DecodeMode::kInline);
    const auto got = run(DecodeMode::kWait);
    EXPECT_TRUE(expected.second);
    EXPECT_EQ(got.second, expected.second);
    EXPECT_TRUE(got.first == expected.first);
  }
}

}  // namespace
}  // namespace kest::media
