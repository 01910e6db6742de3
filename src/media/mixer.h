#pragma once
// The player's own mixer: every sound that plays is a voice here, and the one sound output pulls
// mixed 44,100 Hz 16-bit stereo from Mix. One lock guards the voices; the output's thread takes
// it for each pull and the user-interface thread for each change. A voice's source either
// decodes inside the pull or decodes ahead on a worker of its own (decode_ahead.h); in a window
// such a source may not have the frames a pull wants, and the mixer plays silence for them and
// counts an underrun.
//
// Levels are in hundredths of a decibel (0 full, negative quieter): gain = 10^(level / 2000),
// silent at -10000 and below, never above 0 dB. A pan p > 0 lowers the left channel by p
// hundredths of a decibel, p < 0 the right one. Sums saturate to -32768..32767.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "media/pcm.h"

namespace kest::media {

// Gains in 1/32768 steps: 32768 leaves a sample unchanged.
inline constexpr std::int32_t kUnityGain = 32768;
std::int32_t GainOfLevel(std::int32_t level);
struct StereoGain {
  std::int32_t left;
  std::int32_t right;
};
StereoGain GainOfLevelAndPan(std::int32_t level, std::int32_t pan);

// A voice's handle: slot index and generation, never 0 and never reused for another voice.
using VoiceId = std::int32_t;

enum class VoiceState { kStopped, kPlaying, kPaused };

class TMixer {
 public:
  TMixer() = default;
  TMixer(const TMixer&) = delete;
  TMixer& operator=(const TMixer&) = delete;

  // Fills `out` with interleaved stereo samples. Called by the output.
  void Mix(std::span<std::int16_t> out);

  VoiceId Add(std::unique_ptr<TRateConverter> source);
  void Remove(VoiceId id);
  bool Exists(VoiceId id);

  // Each answers false / 0 for a voice that does not exist (a stale id).
  bool Play(VoiceId id);
  bool Pause(VoiceId id);
  VoiceState State(VoiceId id);
  bool Ended(VoiceId id);  // latched at the end of a voice that does not repeat, until a seek
  std::int64_t PositionFrames(VoiceId id);
  bool Seek(VoiceId id, std::int64_t frame);  // negative is 0; clears the end
  std::int64_t LengthFrames(VoiceId id);
  void SetLevel(VoiceId id, std::int32_t level);
  std::int32_t Level(VoiceId id);
  void SetPan(VoiceId id, std::int32_t pan);
  std::int32_t Pan(VoiceId id);
  void SetRepeat(VoiceId id, bool repeat);
  bool Repeat(VoiceId id);

  void SetMasterGain(std::int32_t gain);  // kUnityGain is unchanged
  std::int32_t MasterGain();

  // Frames mixed since the mixer was made.
  std::uint64_t FramesMixed();

  // Pulls in which a playing voice's source had not decoded the frames wanted (they were
  // played as silence), and those frames summed over the voices.
  struct Underruns {
    std::uint64_t pulls = 0;
    std::uint64_t frames = 0;
  };
  Underruns UnderrunCount();
  std::uint64_t PullCount();  // calls of Mix

 private:
  struct Voice {
    std::uint32_t generation = 0;
    bool used = false;
    std::unique_ptr<TRateConverter> source;
    VoiceState state = VoiceState::kStopped;
    bool ended = false;
    bool repeat = false;
    std::int32_t level = 0;
    std::int32_t pan = 0;
    StereoGain gain{kUnityGain, kUnityGain};
    std::int64_t position = 0;  // output frames
  };
  Voice* Find(VoiceId id);  // under the lock
  std::size_t MixVoice(Voice& voice, std::size_t frames);  // answers the frames it missed

  std::mutex lock_;
  std::vector<Voice> voices_;
  std::int32_t master_ = kUnityGain;
  std::uint64_t frames_mixed_ = 0;
  Underruns underruns_;
  std::uint64_t pulls_ = 0;
  std::vector<std::int32_t> sum_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace kest::media
