/*
 * Steps a sound or movie's volume along a fade. A fade-in sets silence and starts playing on its
 * first step, while a fade-out reads the current volume as its start. After that first step, both
 * set the level computed from the elapsed clock until the span is over.
 */
#include "objects/components/mixer_fade.h"

#include <algorithm>

#include "media/media_item.h"

namespace kest {

bool TKestMixer::Over(std::int32_t frame_clock) const {
  // Unsigned subtraction keeps the elapsed time right across the clock's wrap, and a zero
  // fade_time_ is over at once.
  const std::uint32_t e = static_cast<std::uint32_t>(frame_clock) - static_cast<std::uint32_t>(start_time_);
  return e >= static_cast<std::uint32_t>(fade_time_);
}

std::int32_t TKestMixer::CurrentLevel(std::int32_t frame_clock) const {
  if (Over(frame_clock) || fade_time_ <= 0) return target_level_;
  const std::int64_t e = static_cast<std::uint32_t>(frame_clock) - static_cast<std::uint32_t>(start_time_);
  std::int64_t r = static_cast<std::int64_t>(target_level_) - start_level_;
  if (!midi_) r /= 2;
  // Here e < fade_time_, so step lies between 0 and r. For example, a MIDI fade from 0 to −10000
  // over 1000 ms gives −2500 at e = 250.
  const std::int64_t step = e * r / fade_time_;
  const std::int64_t level = start_level_ > target_level_ ? start_level_ + step : start_level_ + r + step;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, INT32_MIN, INT32_MAX));
}

bool TKestMixerFadein::Step(media::TDMediaItem& item, std::int32_t frame_clock) {
  if (!started_) {
    item.SetVol(kSilentLevel);
    item.Play();
    start_level_ = kSilentLevel;
    start_time_ = frame_clock;
    started_ = true;
    return false;
  }
  if (!Over(frame_clock)) {
    item.SetVol(CurrentLevel(frame_clock));
    return false;
  }
  item.SetVol(target_level_);
  return true;
}

bool TKestMixerFadeout::Step(media::TDMediaItem& item, std::int32_t frame_clock) {
  if (!started_) {
    start_level_ = item.GetVol();
    target_level_ = kSilentLevel;
    start_time_ = frame_clock;
    started_ = true;
    return false;
  }
  if (Over(frame_clock)) return true;
  item.SetVol(CurrentLevel(frame_clock));
  return false;
}

}  // namespace kest
