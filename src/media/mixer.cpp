/*
 * Mixes every voice into one 16-bit stereo stream. Voices live in a slot vector and are reached by
 * ids that pack a slot number with a generation, so a removed voice's id stops matching. Each
 * public call takes the one lock and looks the voice up with Find. Level and pan are turned into
 * gains when set, and Mix uses those stored gains. Mix adds each playing voice's source into
 * 32-bit sums, applies the master gain, saturates the result and counts underruns.
 */
#include "media/mixer.h"

#include <algorithm>
#include <cmath>

namespace kest::media {

namespace {

// -10000 hundredths is 100 dB down, treated as silence.
constexpr std::int32_t kSilentLevel = -10000;
constexpr std::size_t kSlotBits = 12;  // up to 4096 voices at once
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

// Gain is 32768 times 10^(-h/2000); h = 2000 (20 dB down) gives 3277.
std::int32_t GainOfAttenuation(std::int64_t hundredths) {  // hundredths of a dB down, >= 0
  if (hundredths <= 0) return kUnityGain;
  if (hundredths >= -kSilentLevel) return 0;
  return static_cast<std::int32_t>(std::lround(kUnityGain * std::pow(10.0, -static_cast<double>(hundredths) / 2000.0)));
}

std::int16_t Saturate(std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

}  // namespace

// A positive level means negative attenuation, so it gives unity gain.
std::int32_t GainOfLevel(std::int32_t level) { return GainOfAttenuation(-static_cast<std::int64_t>(level)); }

StereoGain GainOfLevelAndPan(std::int32_t level, std::int32_t pan) {
  // Positive levels count as 0, so a voice is never boosted.
  const std::int64_t down = -static_cast<std::int64_t>(std::min(level, 0));
  if (level <= kSilentLevel) return {0, 0};
  // Level -600 with pan 400 puts the left channel 1000 hundredths down (gain 10362) and the right
  // 600 down (16423).
  const std::int64_t left = down + std::max(pan, 0);
  const std::int64_t right = down + std::max(-static_cast<std::int64_t>(pan), std::int64_t{0});
  return {GainOfAttenuation(left), GainOfAttenuation(right)};
}

TMixer::Voice* TMixer::Find(VoiceId id) {
  const std::uint32_t raw = static_cast<std::uint32_t>(id);
  const std::uint32_t slot = (raw & kSlotMask);
  // Slots are numbered from 1, so id 0 or slot bits of 0 match nothing; a negative id's generation
  // bits can never equal a stored 19-bit generation.
  if (raw == 0 || slot == 0 || slot > voices_.size()) return nullptr;
  Voice& voice = voices_[slot - 1];
  // A generation mismatch means the voice was removed and the slot reused.
  if (!voice.used || voice.generation != (raw >> kSlotBits)) return nullptr;
  return &voice;
}

VoiceId TMixer::Add(std::unique_ptr<TRateConverter> source) {
  std::lock_guard guard(lock_);
  std::size_t slot = 0;
  while (slot < voices_.size() && voices_[slot].used) ++slot;
  if (slot == voices_.size()) {
    // When every slot is in use and kSlotMask slots exist, Add answers 0, an id Find never
    // accepts.
    if (voices_.size() >= kSlotMask) return 0;
    voices_.emplace_back();
  }
  Voice& voice = voices_[slot];
  // The generation is kept to 19 bits so the id stays positive; a wrap from 0x7FFFF to 0 is made
  // 1, so no id is 0.
  const std::uint32_t generation = (voice.generation + 1) & ((1u << (31 - kSlotBits)) - 1);
  // Resets state, level, pan, gains and position; it also clears generation, which is why the new
  // one is computed first.
  voice = Voice{};
  voice.generation = generation == 0 ? 1 : generation;
  voice.used = true;
  voice.source = std::move(source);
  return static_cast<VoiceId>((voice.generation << kSlotBits) | static_cast<std::uint32_t>(slot + 1));
}

void TMixer::Remove(VoiceId id) {
  std::unique_ptr<TRateConverter> freed;
  {
    std::lock_guard guard(lock_);
    Voice* voice = Find(id);
    if (!voice) return;
    // The source moves into a local and is destroyed after the lock is released, so its teardown
    // does not hold up Mix.
    freed = std::move(voice->source);
    voice->used = false;
  }
}

bool TMixer::Exists(VoiceId id) {
  std::lock_guard guard(lock_);
  return Find(id) != nullptr;
}

bool TMixer::Play(VoiceId id) {
  std::lock_guard guard(lock_);
  Voice* voice = Find(id);
  if (!voice) return false;
  voice->state = VoiceState::kPlaying;
  return true;
}

bool TMixer::Pause(VoiceId id) {
  std::lock_guard guard(lock_);
  Voice* voice = Find(id);
  if (!voice) return false;
  // Only a playing voice becomes paused; a stopped one stays stopped but still answers true.
  if (voice->state == VoiceState::kPlaying) voice->state = VoiceState::kPaused;
  return true;
}

VoiceState TMixer::State(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice ? voice->state : VoiceState::kStopped;
}

bool TMixer::Ended(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice && voice->ended;
}

std::int64_t TMixer::PositionFrames(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice ? voice->position : 0;
}

bool TMixer::Seek(VoiceId id, std::int64_t frame) {
  std::unique_lock guard(lock_);
  Voice* voice = Find(id);
  if (!voice) return false;
  frame = std::clamp<std::int64_t>(frame, 0, voice->source->LengthFrames());
  voice->ended = false;
  TRateConverter* const source = voice->source.get();
  if (source->ThreadSafe()) {
    // A source that decodes ahead seeks outside the lock: the pulls go on meanwhile. Voices
    // are added and removed on this thread only, so the source stays.
    guard.unlock();
    if (!source->Seek(frame)) return false;
    guard.lock();
    voice = Find(id);
    if (!voice) return false;
    // A pull during the unlocked seek may have reached the end and latched it, so the flag is
    // cleared again.
    voice->ended = false;
  } else if (!source->Seek(frame)) {
    return false;
  }
  voice->position = frame;
  return true;
}

std::int64_t TMixer::LengthFrames(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice ? voice->source->LengthFrames() : 0;
}

void TMixer::SetLevel(VoiceId id, std::int32_t level) {
  std::lock_guard guard(lock_);
  if (Voice* voice = Find(id)) {
    voice->level = level;
    // The gains are recomputed here so Mix only multiplies.
    voice->gain = GainOfLevelAndPan(level, voice->pan);
  }
}

std::int32_t TMixer::Level(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice ? voice->level : 0;
}

void TMixer::SetPan(VoiceId id, std::int32_t pan) {
  std::lock_guard guard(lock_);
  if (Voice* voice = Find(id)) {
    voice->pan = pan;
    voice->gain = GainOfLevelAndPan(voice->level, pan);
  }
}

std::int32_t TMixer::Pan(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice ? voice->pan : 0;
}

void TMixer::SetRepeat(VoiceId id, bool repeat) {
  std::lock_guard guard(lock_);
  if (Voice* voice = Find(id)) {
    voice->repeat = repeat;
    voice->source->SetRepeat(repeat);
  }
}

bool TMixer::Repeat(VoiceId id) {
  std::lock_guard guard(lock_);
  const Voice* voice = Find(id);
  return voice && voice->repeat;
}

void TMixer::SetMasterGain(std::int32_t gain) {
  std::lock_guard guard(lock_);
  // The master gain only attenuates: the range is 0 to unity.
  master_ = std::clamp(gain, 0, kUnityGain);
}

std::int32_t TMixer::MasterGain() {
  std::lock_guard guard(lock_);
  return master_;
}

std::uint64_t TMixer::FramesMixed() {
  std::lock_guard guard(lock_);
  return frames_mixed_;
}

std::uint64_t TMixer::PullCount() {
  std::lock_guard guard(lock_);
  return pulls_;
}

TMixer::Underruns TMixer::UnderrunCount() {
  std::lock_guard guard(lock_);
  return underruns_;
}

// Reads the voice's next frames and adds them, at its gains, to the sum. At the end of the
// source a repeating voice starts again at 0 (a source of length 0 does not spin), any other
// stops and latches its end. A source that has not decoded far enough leaves the rest silent
// and answers the frames it missed; the voice plays on from there at the next pull.
std::size_t TMixer::MixVoice(Voice& voice, std::size_t frames) {
  std::size_t done = 0;
  bool restarted = false;
  while (done < frames) {
    const std::size_t got = voice.source->Read(scratch_.data(), frames - done);
    const std::int32_t left = voice.gain.left, right = voice.gain.right;
    std::int32_t* sum = sum_.data() + 2 * done;
    for (std::size_t i = 0; i < got; ++i) {
      // Unity 32768 shifted right by 15 returns the sample unchanged; 32767 * 32768 still fits in
      // 32 bits.
      sum[2 * i] += (scratch_[2 * i] * left) >> 15;
      sum[2 * i + 1] += (scratch_[2 * i + 1] * right) >> 15;
    }
    done += got;
    voice.position += static_cast<std::int64_t>(got);
    if (done == frames) break;
    // A starved source leaves the voice playing; the missed frames count as an underrun.
    if (voice.source->Starved()) return frames - done;
    // For a zero-length source, the first empty read rewinds and sets restarted, and the second
    // empty read stops the voice.
    if (voice.repeat && !(restarted && got == 0) && voice.source->Rewind()) {
      restarted = got == 0;
      voice.position = 0;
      continue;
    }
    voice.state = VoiceState::kStopped;
    voice.ended = true;
    break;
  }
  return 0;
}

void TMixer::Mix(std::span<std::int16_t> out) {
  std::lock_guard guard(lock_);
  const std::size_t frames = out.size() / 2;
  // Sums restart at zero on every pull, while scratch only grows.
  sum_.assign(frames * 2, 0);
  if (scratch_.size() < frames * 2) scratch_.resize(frames * 2);
  std::uint64_t missed = 0;
  for (Voice& voice : voices_)
    if (voice.used && voice.state == VoiceState::kPlaying) missed += MixVoice(voice, frames);
  if (missed > 0) {
    ++underruns_.pulls;
    underruns_.frames += missed;
  }
  const std::int64_t master = master_;
  for (std::size_t i = 0; i < frames * 2; ++i)
    out[i] = Saturate(master == kUnityGain ? sum_[i] : (sum_[i] * master) >> 15);
  frames_mixed_ += frames;
  ++pulls_;
}

}  // namespace kest::media
