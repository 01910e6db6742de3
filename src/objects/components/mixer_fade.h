#pragma once
// The fades of sounds and movies: TKestMixerFadein raises an item from silence to a level,
// TKestMixerFadeout lowers it towards silence; the sound or movie that runs one steps it once
// per update. With e = FrameClock − StartTime (unsigned, across the clock's wrap) and
// R = TargetLevel − StartLevel, halved (toward zero) unless the item is MIDI:
//   going down: StartLevel + e·R / FadeTime;  going up: StartLevel + R + e·R / FadeTime,
// so a fade-in of a non-MIDI item starts half-way to its target on the decibel scale and a
// fade-out ends half-way to silence. e·R is taken in 64 bits (fades over 214 s overflowed).

#include <cstdint>

namespace kest::media {
class TDMediaItem;
}

namespace kest {

inline constexpr std::int32_t kSilentLevel = -10000;

class TKestMixer {
 public:
  TKestMixer(std::int32_t target_level, std::int32_t fade_time, bool midi)
      : target_level_(target_level), fade_time_(fade_time), midi_(midi) {}
  virtual ~TKestMixer() = default;

  // One step at `frame_clock`; true when the fade is over.
  virtual bool Step(media::TDMediaItem& item, std::int32_t frame_clock) = 0;
  virtual bool IsFadeOut() const = 0;

  std::int32_t TargetLevel() const { return target_level_; }
  void SetTargetLevel(std::int32_t level) { target_level_ = level; }
  // The level at `frame_clock` by the rule above.
  std::int32_t CurrentLevel(std::int32_t frame_clock) const;
  bool Over(std::int32_t frame_clock) const;

 protected:
  std::int32_t start_time_ = 0;
  std::int32_t start_level_ = 0;
  std::int32_t target_level_;
  std::int32_t fade_time_;
  bool started_ = false;
  bool midi_;
};

class TKestMixerFadein final : public TKestMixer {
 public:
  using TKestMixer::TKestMixer;
  bool Step(media::TDMediaItem& item, std::int32_t frame_clock) override;
  bool IsFadeOut() const override { return false; }
};

class TKestMixerFadeout final : public TKestMixer {
 public:
  TKestMixerFadeout(std::int32_t fade_time, bool midi) : TKestMixer(kSilentLevel, fade_time, midi) {}
  bool Step(media::TDMediaItem& item, std::int32_t frame_clock) override;
  bool IsFadeOut() const override { return true; }
};

}  // namespace kest
