#pragma once
// TKestSound (kind 17): plays a sound, music or CD-audio file through a media item of the
// manager its name chooses, with volume, balance, looping and fades. It has no position and is
// never drawn. A stopped sound never survives as an object: LP_STOP closes its item and deletes
// it, a finished fade-out or an end with PR_AUTOSCRAP destroys it.
//
// Levels: PR_VOLUME 1000 is full volume. A MIDI item gets PR_VOLUME × 10 − 10000; every other
// item L = PR_VOLUME × 5 − 5000, silent (−10000) at −5000 and below, 0 above 0.
//
// Its part of a save: PR_SOURCE; bytes PR_REPEAT, PR_AUTOSCRAP, PR_PAUSED, PR_ANIPAUSED,
// Ended; int32 PR_VOLUME, PR_BALANCE, PR_DELAY, the item's position; the mode byte; string
// PR_ONPLAYEND; bytes PR_REWINDONLOAD (version > 107) and PR_MUTEONLOAD (version > 128). The
// mode byte is PlayMode for a looping sound, one longer than 2999 ms, or one stopping;
// otherwise LP_STOP, so a short sound that plays once is not started again by loading.

#include <memory>
#include <string>

#include "media/managers.h"
#include "objects/components/media_settings.h"
#include "objects/components/mixer_fade.h"
#include "objects/object.h"

namespace kest {

// The media level of a PR_VOLUME value (64-bit, limited to 32 bits).
std::int32_t ConvertedVolume(std::int32_t volume, bool midi);

class TKestSound : public TKestComponent {
 public:
  explicit TKestSound(TKestBaseList& owner);
  ~TKestSound() override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  bool Update(std::int32_t frame_time) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  std::uint8_t GetPlayMode() const override { return play_mode_; }
  void SetPlayMode(std::uint8_t mode) override;
  void Play() override;
  void Created() override { SetPlayMode(settings_.delay != 0 ? LP_PLAYFADE : LP_PLAY); }

  // The open item, or none (also when the media layer is gone).
  media::TDMediaItem* Item() const;
  bool IsMidi() const { return item_kind_ == media::ManagerKind::kMidi; }
  const TKestMixer* Fade() const { return fade_.get(); }
  bool Ended() const { return ended_; }

 private:
  bool OpenItem();
  void CloseItem();
  std::int32_t Level() const { return ConvertedVolume(settings_.volume, IsMidi()); }
  void StartFadeIn();
  // The pause setter's action on the item for the flags as they are now.
  void ApplyPause();
  bool AnyPause() const { return paused_ || ani_paused_; }
  std::int32_t Length() const;

  std::string source_;
  std::uint8_t play_mode_ = LP_STOP;
  media::ManagerKind item_kind_ = media::ManagerKind::kNone;
  media::ItemId item_ = 0;
  bool repeat_ = false;
  bool paused_ = false;
  TMediaSettings settings_;
  std::unique_ptr<TKestMixer> fade_;
  std::int32_t saved_position_ = 0;
  bool ani_paused_ = false;
  bool ended_ = false;
};

}  // namespace kest
