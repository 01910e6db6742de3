/*
 * Plays one named media item through the owner's media managers, keeping only the item's id and
 * manager kind and finding the item again by id on each use. SetPlayMode moves between play,
 * play-with-fade, stop and stop-with-fade: it opens or closes the item, sets volume, pan and
 * repeat, and starts fades. Update watches for the item's end and steps any fade, returning true
 * to end the component when auto-scrap applies or a fade-out completes. Property writes push
 * volume, balance, repeat, position and pause to an open item. A new source closes the old item.
 * Load writes the source, then reapplies the saved mode with the fade delay set to zero.
 */
#include "objects/components/sound.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "media/media_item.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"

namespace kest {

namespace {
constexpr std::int32_t kLongSoundMs = 2999;  // a saved sound longer than this plays on after a load
}  // namespace

// For MIDI the volume becomes volume × 10 - 10000, clamped to int32, so 1000 gives 0 and 500 gives
// -5000. Otherwise it becomes volume × 5 - 5000: 1000 gives 0, 600 gives -2000, 0 or below gives
// kSilentLevel, and above 1000 gives 0. Both use 64-bit arithmetic.
std::int32_t ConvertedVolume(std::int32_t volume, bool midi) {
  if (midi) return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{volume} * 10 - 10000, INT32_MIN, INT32_MAX));
  const std::int64_t level = std::int64_t{volume} * 5 - 5000;
  if (level <= -5000) return kSilentLevel;
  if (level > 0) return 0;
  return static_cast<std::int32_t>(level);
}

TKestSound::TKestSound(TKestBaseList& owner) : TKestComponent(owner, LT_SOUND) {}

TKestSound::~TKestSound() {
  // The item is silenced first, the fade is dropped, and only then is the item closed.
  if (media::TDMediaItem* item = Item()) item->SetVol(kSilentLevel);
  fade_.reset();
  CloseItem();
}

media::TDMediaItem* TKestSound::Item() const {
  // An id of 0 means no item. The result is also null when there are no managers, no manager of
  // the kind, or the id is no longer found.
  if (item_ == 0) return nullptr;
  media::TMediaManagers* managers = Owner().Media();
  media::TMediaManager* manager = managers ? managers->ManagerOfKind(item_kind_) : nullptr;
  return manager ? manager->Find(item_) : nullptr;
}

bool TKestSound::OpenItem() {
  media::TMediaManagers* managers = Owner().Media();
  if (!managers) return false;
  // A name that is no file of the title opens nothing, except a CD track's.
  if (!source_.starts_with("CD_") && !managers->FileExists(source_)) return false;
  media::TMediaManager* manager = managers->ManagerFor(source_);
  if (!manager) return false;
  // An id of 0 from Open means failure and leaves the fields untouched. The id and kind are stored
  // only on success.
  const media::ItemId id = manager->Open(source_);
  if (id == 0) return false;
  item_ = id;
  item_kind_ = media::ManagerKindOfName(source_);
  return true;
}

void TKestSound::CloseItem() {
  // With no item open this does nothing. Otherwise the id and kind are cleared even when no
  // manager could be reached to close the item.
  if (item_ == 0) return;
  if (media::TMediaManagers* managers = Owner().Media())
    if (media::TMediaManager* manager = managers->ManagerOfKind(item_kind_)) manager->Close(item_);
  item_ = 0;
  item_kind_ = media::ManagerKind::kNone;
}

void TKestSound::StartFadeIn() { fade_ = std::make_unique<TKestMixerFadein>(Level(), settings_.delay, IsMidi()); }

void TKestSound::SetPlayMode(std::uint8_t mode) {
  // Any running fade is dropped and the end flag cleared. Play-with-fade with no delay becomes
  // plain play.
  fade_.reset();
  ended_ = false;
  play_mode_ = mode;
  if (play_mode_ == LP_PLAYFADE && settings_.delay <= 0) play_mode_ = LP_PLAY;
  switch (play_mode_) {
    case LP_PLAY:
    case LP_PLAYFADE: {
      // If an item is already open, the function returns here and skips the second switch, so
      // volume, repeat and play state are left as they are.
      if (item_ != 0) return;
      if (!OpenItem()) return;
      media::TDMediaItem* item = Item();
      item->SetPan(settings_.balance);
      // A position kept from a PR_INDEX write or a load is applied to the newly opened item.
      if (saved_position_ > 0) item->SetPosition(saved_position_);
      break;
    }
    case LP_STOP:
      if (item_ != 0) {
        CloseItem();
        saved_position_ = 0;
        // Stopping an open item also marks the component for deletion. Stopping with nothing open
        // keeps it.
        Owner().MarkPendingDelete(*this);
      }
      break;
    default: break;
  }
  media::TDMediaItem* item = Item();
  switch (play_mode_) {
    case LP_PLAY:
      if (!item) return;
      item->SetAutoRepeat(repeat_);
      item->SetVol(Level());
      // A paused sound is opened in the paused state. ApplyPause starts it later.
      if (paused_) item->Pause();
      else item->Play();
      // The position is set again after Play or Pause.
      if (saved_position_ > 0) item->SetPosition(saved_position_);
      return;
    case LP_PLAYFADE:
      if (!item) return;
      item->SetAutoRepeat(repeat_);
      // While paused, no fade starts here. ApplyPause starts the fade-in on resume.
      if (!paused_) StartFadeIn();
      return;
    case LP_STOPFADE:
      if (item) {
        // The fade-out runs in Update, which ends the component once it completes.
        fade_ = std::make_unique<TKestMixerFadeout>(settings_.delay, IsMidi());
        saved_position_ = 0;
        // The name is free at once for a new sound; a second sound stopped under the same name
        // takes "SCRAP_" from this one, which then goes (the naming rule), its fade cut short.
        SetName("SCRAP_" + Name());
      } else {
        // With nothing open there is nothing to fade, so the component is deleted at once.
        Owner().MarkPendingDelete(*this);
      }
      return;
    default: return;
  }
}

// Restarts from the beginning, clearing the kept position and both the pause and end flags.
// SetPlayMode opens the item if needed.
void TKestSound::Play() {
  saved_position_ = 0;
  paused_ = false;
  ended_ = false;
  SetPlayMode(LP_PLAYFADE);
  media::TDMediaItem* item = Item();
  if (!item) return;
  // Any fade SetPlayMode started is dropped before the delay decides how playback starts.
  fade_.reset();
  if (settings_.delay <= 0) {
    item->SetVol(Level());
    item->SetPosition(0);
    if (!item->IsPlaying()) item->Play();
  } else {
    item->Pause();
    item->SetVol(kSilentLevel);
    item->SetPosition(0);
    StartFadeIn();
  }
}

void TKestSound::ApplyPause() {
  media::TDMediaItem* item = Item();
  if (!item) return;
  if (AnyPause()) {
    item->Pause();
    item->SetVol(kSilentLevel);
  } else if (play_mode_ == LP_PLAYFADE) {
    StartFadeIn();
  } else {
    item->SetVol(Level());
    item->Play();
  }
}

std::int32_t TKestSound::Length() const {
  if (media::TDMediaItem* item = Item()) return item->GetLen();
  media::TMediaManagers* managers = Owner().Media();
  // Without an open item, the length is found by opening the source briefly and closing it again.
  // It is 0 when there is no source, no such file (a CD track excepted) or no manager.
  if (!managers || source_.empty() || (!source_.starts_with("CD_") && !managers->FileExists(source_))) return 0;
  media::TMediaManager* manager = managers->ManagerFor(source_);
  if (!manager) return 0;
  const media::ItemId id = manager->Open(source_);
  media::TDMediaItem* item = manager->Find(id);
  const std::int32_t length = item ? item->GetLen() : 0;
  manager->Close(id);
  return length;
}

std::optional<PropValue> TKestSound::ReadProperty(std::uint8_t id) const {
  // Settings such as volume and balance are answered first, before the sound's own properties.
  if (std::optional<PropValue> setting = settings_.Read(id)) return setting;
  media::TDMediaItem* item = Item();
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_REPEAT: return repeat_;
    case PR_PAUSED: return paused_;
    case PR_ANIPAUSED: return ani_paused_;
    // With no item open, the position reads as 0.
    case PR_INDEX: return item ? item->GetPosition() : std::int32_t{0};
    case PR_COUNT: return Length();
    case PR_PLAYING: return item != nullptr && item->IsPlaying();
    default: return TKestComponent::ReadProperty(id);
  }
}

void TKestSound::WriteProperty(std::uint8_t id, const PropValue& value) {
  media::TDMediaItem* item = Item();
  // A settings write also updates an open item's volume or pan at once.
  if (settings_.Write(id, value)) {
    if (item && id == PR_VOLUME) item->SetVol(Level());
    if (item && id == PR_BALANCE) item->SetPan(settings_.balance);
    return;
  }
  switch (id) {
    case PR_SOURCE: {
      const std::string name = AsStr(value);
      // Rewriting the same name does nothing. A new name closes the old item and resets to
      // stopped, and nothing opens until a play mode is set.
      if (name == source_) return;
      fade_.reset();
      CloseItem();
      source_ = name;
      play_mode_ = LP_STOP;
      paused_ = false;
      saved_position_ = 0;
      ended_ = false;
      return;
    }
    case PR_REPEAT: {
      const bool was = repeat_;
      repeat_ = AsBool(value);
      if (!item) return;
      item->SetAutoRepeat(repeat_);
      // Turning repeat on for a sound that has run to its end restarts it from 0, unless it is
      // paused. For example, length 5000 counts as ended from position 4999.
      if (repeat_ && !was && !paused_ && item->GetPosition() >= item->GetLen() - 1) {
        item->SetPosition(0);
        ended_ = false;
      }
      return;
    }
    case PR_INDEX:
      // The position is kept even with no item open, and is applied at the next open.
      saved_position_ = AsInt(value);
      if (!item) return;
      item->SetPosition(saved_position_);
      ended_ = false;
      if (!paused_ && !item->IsPlaying()) item->Play();
      return;
    case PR_PAUSED:
    case PR_ANIPAUSED: {
      bool& flag = id == PR_PAUSED ? paused_ : ani_paused_;
      // Writing the current value does nothing, so ApplyPause runs only on a change.
      if (AsBool(value) == flag) return;
      flag = AsBool(value);
      ApplyPause();
      return;
    }
    case PR_COUNT:
    // Both are derived from the item, so writes to them are ignored.
    case PR_PLAYING: return;
    default: TKestComponent::WriteProperty(id, value); return;
  }
}

bool TKestSound::Update(std::int32_t /*frame_time*/) {
  if (media::TDMediaItem* item = Item(); item && item->IsEnd()) {
    if (repeat_) {
      // A repeating sound is rewound at its end and raises no event.
      item->SetPosition(0);
    } else {
      ended_ = true;
      // With auto-scrap set, the end removes the component instead of raising PR_ONPLAYEND.
      if (settings_.auto_scrap) return true;
      // While an entry waits (the interpreter holds events) no second one is added: the queue
      // would grow by one every frame.
      RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Skip);
    }
  }
  if (fade_) {
    media::TDMediaItem* item = Item();
    // A missing item also ends the fade. Only a completed fade-out ends the component.
    if (!item || fade_->Step(*item, Owner().FrameClock())) {
      const bool fade_out = fade_->IsFadeOut();
      fade_.reset();
      if (fade_out) return true;
    }
  }
  return false;
}

void TKestSound::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestComponent::SaveToStream(out, version);
  out.LString(source_);
  for (bool flag : {repeat_, settings_.auto_scrap, paused_, ani_paused_, ended_}) out.Bool(flag);
  media::TDMediaItem* item = Item();
  // The position comes from the open item, or 0 when none is open.
  settings_.SaveLevels(out, item ? item->GetPosition() : 0);
  // A short sound that does not repeat is saved as stopped, so a 2000 ms effect playing at save
  // time is not restarted on load. The stop modes are always kept.
  const bool keeps_mode =
      repeat_ || Length() > kLongSoundMs || play_mode_ == LP_STOP || play_mode_ == LP_STOPFADE;
  out.U8(keeps_mode ? play_mode_ : static_cast<std::uint8_t>(LP_STOP));
  out.LString(settings_.on_play_end);
  settings_.SaveRewindFlag(out, version);
  settings_.SaveMuteFlag(out, version);
}

void TKestSound::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestComponent::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  repeat_ = in.Bool();
  settings_.auto_scrap = in.Bool();
  const bool paused = in.Bool();
  const bool ani_paused = in.Bool();
  const bool ended = in.Bool();
  const auto [delay, position] = settings_.LoadLevels(in);
  const std::uint8_t mode = in.U8();
  // Any play mode above LP_STOPFADE fails the read.
  if (mode > LP_STOPFADE) in.Fail("sound: play mode " + std::to_string(mode) + " is unknown");
  settings_.on_play_end = in.LString();
  settings_.LoadRewindFlag(in, version);
  settings_.LoadMuteFlag(in, version);
  // With the delay at zero, modes applied during the load start without a fade-in. The saved delay
  // is restored before the final mode is applied.
  settings_.delay = 0;
  // Writing the source resets the position and the flags, so the saved ones are assigned after it.
  WriteProperty(PR_SOURCE, source);
  saved_position_ = settings_.rewind_on_load ? 0 : position;
  paused_ = paused;
  ani_paused_ = ani_paused;
  ended_ = ended;
  // A saved stop-fade first reopens the item with plain play. SetPlayMode also clears ended_, so
  // the test below then applies LP_STOPFADE with the restored delay.
  if (mode == LP_STOPFADE) SetPlayMode(LP_PLAY);
  settings_.delay = delay;
  // A sound that had ended gets its mode recorded, but nothing is opened or played.
  if (ended_) {
    play_mode_ = mode;
  } else {
    SetPlayMode(mode);
  }
  // A restored pause or animation pause is applied to whatever item is now open.
  if (AnyPause()) ApplyPause();
}

}  // namespace kest
