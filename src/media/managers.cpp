/*
 * Makes the media items and the managers that own them: each manager's MakeItem chooses how a file
 * plays (a mixer voice through the media library, a buffer of the own wave output, a silent
 * segment, or a silent CD item) and Open keeps it under a new id. A file that is refused or fails
 * to decode still gives an item, without a voice or buffer, and the reason goes to the context's
 * note. SuspendAll pauses playing items and marks them with SuspendMark, and ResumeAll plays the
 * marked ones again; SetEnabled and TMediaManagers route the sound switch and window activation
 * through them. The MIDI and CD managers keep one current item and pause the previous one when
 * another plays.
 */
#include "media/managers.h"

#include <algorithm>
#include <cmath>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/ffmpeg_audio.h"
#include "media/messages.h"
#include "media/midi_synth.h"
#include "media/smf.h"
#include "media/vorbis_decoder.h"
#include "media/wav_reader.h"
#include "media/wave_output.h"
#include "vfs/file_manager.h"

namespace kest::media {

namespace {

// The extension from the last dot on, dot included, lowercased in ASCII only, and empty without a
// dot: "BGM01.OGG" gives ".ogg".
std::string LowerExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// A sound as a voice of the mixer (Ogg, WAV, MIDI). A refused file leaves the item without a
// voice.
class TVoiceItem : public TDMediaItem {
 public:
  // A handle of 0 marks a refused file; only the destructor checks it, the other methods pass it
  // to the library as it is.
  TVoiceItem(TMediaManager& manager, TKestMediaLibrary& library, MediaHandle handle)
      : TDMediaItem(manager), library_(library), handle_(handle) {}
  ~TVoiceItem() override {
    if (handle_) library_.OggmanDel(handle_);
  }

  bool GetAutoRepeat() override { return library_.OggGetAutoRepeat(handle_); }
  void SetAutoRepeat(bool repeat) override { library_.OggSetAutoRepeat(handle_, repeat); }
  std::int32_t GetPan() override { return library_.OggGetPan(handle_); }
  std::int32_t GetVol() override { return library_.OggGetVol(handle_); }
  void SetPan(std::int32_t pan) override { library_.OggSetPan(handle_, pan); }
  void SetVol(std::int32_t level) override { library_.OggSetVol(handle_, level); }
  std::int32_t GetPosition() override { return library_.OggGetPosition(handle_); }
  // The end stays reported until the position is set (the voice latches it).
  void SetPosition(std::int32_t ms) override { library_.OggSetPosition(handle_, std::max(ms, 0)); }
  std::int32_t GetLen() override { return library_.OggGetLen(handle_); }
  bool IsEnd() override { return library_.OggIsEnd(handle_); }
  bool IsPlaying() override { return library_.OggIsPlaying(handle_); }
  bool IsPaused() override { return library_.OggIsPaused(handle_); }
  // With sound switched off, the item is marked instead, and starts when sound comes back.
  void Play() override {
    if (!Manager().Enabled()) {
      // SuspendMark 1 is what ResumeAll looks for, so the item plays once SetEnabled(true) runs.
      SuspendMark = 1;
      return;
    }
    library_.OggPlay(handle_);
  }
  void Pause() override { library_.OggPause(handle_); }

 private:
  TKestMediaLibrary& library_;
  MediaHandle handle_;
};

using TOggItem = TVoiceItem;
using TWmpItem = TVoiceItem;  // Windows-Media sound: a voice like Ogg's, its end latched

// A MIDI song: playing it stops the song that played before.
class TMidiItem final : public TVoiceItem {
 public:
  // midi_ is the same manager as the base's, kept with its own type for MakeCurrent and Forget.
  TMidiItem(TMidiManager& manager, TKestMediaLibrary& library, MediaHandle handle)
      : TVoiceItem(manager, library, handle), midi_(manager) {}
  // Keeps the manager from holding a current pointer to a song that is gone.
  ~TMidiItem() override { midi_.Forget(this); }
  void Play() override {
    // Made current only while sound is on; the base Play then either plays it or, with sound off,
    // only marks it.
    if (Manager().Enabled()) midi_.MakeCurrent(this);
    TVoiceItem::Play();
  }

 private:
  TMidiManager& midi_;
};

// A CD track: a voice when the title has the ripped track, else silent. Positions are whole
// seconds; one set while another track plays applies when this one plays.
class TCddaItem final : public TVoiceItem {
 public:
  // has_track_ is false when no ripped track was found or it failed to open, and then SetPosition
  // and Play do nothing.
  TCddaItem(TCddaManager& manager, TKestMediaLibrary& library, MediaHandle handle)
      : TVoiceItem(manager, library, handle), cdda_(manager), has_track_(handle != 0) {}
  ~TCddaItem() override { cdda_.Forget(this); }

  std::int32_t GetPan() override { return 0; }
  void SetPan(std::int32_t) override {}
  std::int32_t GetVol() override { return volume_; }
  // The CD line's gain, as a level of the mixer.
  void SetVol(std::int32_t volume) override {
    volume_ = volume;
    // Example: volume −2500 gives gain 0.5 and level lround(2000 × log10 0.5) = −602; 0 or more
    // caps the gain at 1 and gives 0; −5000 or less gives gain 0 and level −10000.
    const double gain = (std::max(volume, -5000) + 5000) / 5000.0;
    TVoiceItem::SetVol(gain <= 0 ? -10000 : static_cast<std::int32_t>(std::lround(2000.0 * std::log10(std::min(gain, 1.0)))));
  }
  std::int32_t GetPosition() override {
    // A position stored for a later Play is reported, cut to whole seconds like the voice's: 61999
    // ms reads as 61000.
    if (pending_) return *pending_ / 1000 * 1000;
    return TVoiceItem::GetPosition() / 1000 * 1000;
  }
  std::int32_t GetLen() override { return TVoiceItem::GetLen() / 1000 * 1000; }
  void SetPosition(std::int32_t ms) override {
    if (!has_track_) return;
    // Only the current track moves its voice at once; another keeps the position in pending_ until
    // Play applies it.
    if (cdda_.IsCurrent(this)) TVoiceItem::SetPosition(ms);
    else pending_ = std::max(ms, 0);
  }
  void Play() override {
    if (!has_track_) return;
    if (Manager().Enabled()) {
      // Becoming current pauses the previous track, and the stored position is applied before the
      // voice starts. With sound off nothing here runs and pending_ waits for the Play ResumeAll
      // makes.
      cdda_.MakeCurrent(this);
      if (pending_) TVoiceItem::SetPosition(*pending_);
      pending_.reset();
    }
    TVoiceItem::Play();
  }

 private:
  TCddaManager& cdda_;
  bool has_track_;
  std::int32_t volume_ = 0;
  std::optional<std::int32_t> pending_;
};

// A ".sgt" segment: silent, length 0, at its end once played.
class TSegmentItem final : public TDMediaItem {
 public:
  using TDMediaItem::TDMediaItem;
  // At its end from Play on, until SetPosition with any value clears it.
  bool IsEnd() override { return played_; }
  void SetPosition(std::int32_t) override { played_ = false; }
  void Play() override {
    if (!Manager().Enabled()) {
      SuspendMark = 1;
      return;
    }
    played_ = true;
  }

 private:
  bool played_ = false;
};

// An Ogg or WAV file as a buffer of the own wave output. Its level is
// ((max(v, −5000) + 5000) × 256) div 5000; it has no pan. A refused file leaves it without a
// buffer.
class TOggWaveItem final : public TDMediaItem {
 public:
  // A null output_ marks a refused file: IsEnd then answers true and most of the other queries 0
  // or false.
  TOggWaveItem(TMediaManager& manager, TWaveOutput* output, TWaveOutput::BufferId buffer)
      : TDMediaItem(manager), output_(output), buffer_(buffer) {}
  ~TOggWaveItem() override {
    if (output_) output_->Detach(buffer_);
  }

  bool GetAutoRepeat() override { return output_ && output_->Repeat(buffer_); }
  void SetAutoRepeat(bool repeat) override {
    if (output_) output_->SetRepeat(buffer_, repeat);
  }
  std::int32_t GetVol() override { return volume_; }
  void SetVol(std::int32_t volume) override {
    volume_ = volume;
    if (output_) output_->SetLevel(buffer_, WaveLevelOfVolume(volume));
  }
  std::int32_t GetPosition() override {
    if (!output_) return 0;
    const double per_ms = static_cast<double>(output_->BytesPerSecond(buffer_)) / 1000.0;
    // Played bytes over bytes per millisecond: at 176400 bytes a second, 88200 played bytes read
    // as 500 ms; a rate of 0 gives 0.
    return per_ms > 0 ? static_cast<std::int32_t>(std::lround(static_cast<double>(output_->PlayedBytes(buffer_)) / per_ms)) : 0;
  }
  void SetPosition(std::int32_t ms) override {
    if (!output_) return;
    // The inverse of GetPosition: 500 ms at 176400 bytes a second sets 88200 bytes; a negative
    // time counts as 0.
    const std::int64_t bytes = std::llround(static_cast<double>(std::max(ms, 0)) * static_cast<double>(output_->BytesPerSecond(buffer_)) / 1000.0);
    output_->SetReadBytes(buffer_, bytes);
  }
  std::int32_t GetLen() override {
    if (!output_) return 0;
    const std::int64_t per_second = output_->BytesPerSecond(buffer_);
    // Integer arithmetic, so the length is cut down to whole milliseconds.
    return per_second > 0 ? static_cast<std::int32_t>(output_->SizeBytes(buffer_) * 1000 / per_second) : 0;
  }
  // A looping buffer that finished starts again and is not at its end.
  bool IsEnd() override {
    if (!output_) return true;
    if (output_->Repeat(buffer_) && output_->Finished(buffer_)) {
      output_->Restart(buffer_);
      return false;
    }
    return output_->Finished(buffer_);
  }
  bool IsPlaying() override {
    // Playing means made active, not paused and not finished.
    return output_ && output_->Active(buffer_) && !output_->Paused(buffer_) && !output_->Finished(buffer_);
  }
  bool IsPaused() override { return output_ && output_->Paused(buffer_); }
  // The own output follows the sound switch like the other kinds.
  void Play() override {
    if (!Manager().Enabled()) {
      SuspendMark = 1;
      return;
    }
    if (output_) output_->Activate(buffer_);
  }
  void Pause() override {
    if (output_) output_->Pause(buffer_);
  }

 private:
  TWaveOutput* output_;
  TWaveOutput::BufferId buffer_;
  std::int32_t volume_ = 0;
};

}  // namespace

bool IsOutsidePath(std::string_view name) {
  // Outside means starting with a slash or backslash, or a drive letter's colon as second
  // character, as in "C:\a.ogg".
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() >= 2 && name[1] == ':');
}

bool TMediaManager::RefusedAsOutside(const std::string& file_name) {
  if (!IsOutsidePath(file_name)) return false;
  context_.note(file_name + cp932::FromUtf8(": a path outside the title opens nothing"));
  return true;
}

// 0 both for a refused path and for an open that throws KestError, whose text is noted; other
// exceptions pass through.
MediaHandle TMediaManager::OpenHandle(const std::string& file_name, const std::function<MediaHandle()>& open) {
  if (RefusedAsOutside(file_name)) return 0;
  try {
    return open();
  } catch (const KestError& error) {
    context_.note(error.what());
    return 0;
  }
}

ItemId TMediaManager::Open(const std::string& file_name) {
  std::unique_ptr<TDMediaItem> item = MakeItem(file_name);
  if (!item) return 0;
  // Ids come from next_id_, one per item, and are not reused; 0 means MakeItem gave nothing.
  const ItemId id = next_id_++;
  items_.emplace(id, std::move(item));
  return id;
}

TDMediaItem* TMediaManager::Find(ItemId id) {
  const auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second.get();
}

// Erasing destroys the item, whose destructor releases its voice or buffer; an unknown id does
// nothing.
void TMediaManager::Close(ItemId id) { items_.erase(id); }

void TMediaManager::Clear() { items_.clear(); }

void TMediaManager::SuspendAll() {
  // A second call while suspended does nothing, so it cannot overwrite the marks the first one
  // set.
  if (!enabled_ || suspended_) return;
  suspended_ = true;
  for (auto& [id, item] : items_) {
    // Only items really playing are paused and marked; the others lose any old mark, so ResumeAll
    // leaves them alone.
    if (item->IsPlaying() && !item->IsPaused() && !item->IsEnd()) {
      item->Pause();
      item->SuspendMark = 1;
    } else {
      item->SuspendMark = 0;
    }
  }
}

void TMediaManager::ResumeAll() {
  if (!enabled_ || !suspended_) return;
  suspended_ = false;
  for (auto& [id, item] : items_) {
    if (!item->SuspendMark) continue;
    // The mark is cleared before Play, which sets it again only while sound is off.
    item->SuspendMark = 0;
    item->Play();
  }
}

void TMediaManager::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  if (!enabled) {
    // SuspendAll runs while enabled_ is still true, since it does nothing otherwise; ResumeAll
    // below needs enabled_ true first for the same reason.
    SuspendAll();
    enabled_ = false;
  } else {
    enabled_ = true;
    ResumeAll();
  }
}

TOggManager::TOggManager(MediaContext context) : TMediaManager(std::move(context)) {}

// The items go before the output they play on.
TOggManager::~TOggManager() { Clear(); }

std::unique_ptr<TDMediaItem> TOggManager::MakeItem(const std::string& file_name) {
  // Without DirectSound, Ogg and WAV play on the own wave output, made with the first item and
  // shared by the later ones.
  if (!Context().sound.direct_sound) {
    if (!wave_output_) wave_output_ = std::make_unique<TWaveOutput>(Context().library.Mixer(), Context().sound.delay_time);
    if (RefusedAsOutside(file_name)) return std::make_unique<TOggWaveItem>(*this, nullptr, 0);
    try {
      std::unique_ptr<TStream> stream = Context().files.OpenRange(file_name);
      std::unique_ptr<TDecoder> decoder =
          LowerExtension(file_name) == ".ogg" ? OpenVorbis(std::move(stream)) : OpenWav(std::move(stream));
      return std::make_unique<TOggWaveItem>(*this, wave_output_.get(), wave_output_->Attach(std::move(decoder)));
    } catch (const KestError& error) {
      // The own output says that the sound data is invalid, and the log keeps why.
      Context().note(file_name + ": " + Message(MediaMessage::SoundDataInvalid) + " (" + error.what() + ")");
      return std::make_unique<TOggWaveItem>(*this, nullptr, 0);
    }
  }
  const MediaHandle handle = OpenHandle(file_name, [&] {
    return Context().library.OggmanAdd(Context().files.OpenRange(file_name), LowerExtension(file_name) == ".ogg");
  });
  return std::make_unique<TOggItem>(*this, Context().library, handle);
}

TMidiManager::TMidiManager(MediaContext context, std::string sound_font)
    : TMediaManager(std::move(context)), sound_font_(std::move(sound_font)) {}

// The songs go before the synthesizer they share.
TMidiManager::~TMidiManager() { Clear(); }

std::vector<std::string> TMidiManager::Ports() const { return {cp932::FromUtf8("MIDIマッパー")}; }

// With one port, a change of port never needs the playing song restarted.
void TMidiManager::SelectPort(std::int32_t index) {
  // With one port, every index comes to 0.
  port_ = std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(Ports().size()) - 1);
}

void TMidiManager::SelectPort(const std::string& name) {
  const std::vector<std::string> ports = Ports();
  const auto found = std::find(ports.begin(), ports.end(), name);
  // An unknown name selects port 0.
  SelectPort(found == ports.end() ? 0 : static_cast<std::int32_t>(found - ports.begin()));
}

void TMidiManager::MakeCurrent(TDMediaItem* item) {
  // Asking again for the current item changes nothing; another item pauses the previous one only
  // if it still plays.
  if (current_ && current_ != item && current_->IsPlaying()) current_->Pause();
  current_ = item;
}

void TMidiManager::Forget(TDMediaItem* item) {
  if (current_ == item) current_ = nullptr;
}

std::unique_ptr<TDMediaItem> TMidiManager::MakeItem(const std::string& file_name) {
  // Segments need no synthesizer, so they are made before any file is read.
  if (LowerExtension(file_name) == ".sgt") return std::make_unique<TSegmentItem>(*this);
  MediaHandle handle = 0;
  if (RefusedAsOutside(file_name)) return std::make_unique<TMidiItem>(*this, Context().library, 0);
  try {
    SmfSong song = ReadSmf(Context().files.ReadFile(file_name), cp932::ToUtf8Lenient(file_name));
    // The synthesizer is made with the first song that parses and shared by all later ones. If
    // that fails, the error is noted once, synth_failed_ stops further tries, and later songs get
    // items without a voice and no note.
    if (!synth_ && !synth_failed_) {
      try {
        synth_ = std::make_shared<TMidiSynth>(sound_font_);
      } catch (const KestError&) {
        synth_failed_ = true;
        throw;
      }
    }
    if (synth_) handle = Context().library.VoiceAdd(MakeMidiDecoder(synth_, std::move(song)));
  } catch (const KestError& error) {
    Context().note(error.what());
  }
  return std::make_unique<TMidiItem>(*this, Context().library, handle);
}

// The items tell the manager when they go, so they go first.
TCddaManager::~TCddaManager() { Clear(); }

void TCddaManager::MakeCurrent(TDMediaItem* item) {
  if (current_ && current_ != item && current_->IsPlaying()) current_->Pause();
  current_ = item;
}

void TCddaManager::Forget(TDMediaItem* item) {
  if (current_ == item) current_ = nullptr;
}

std::string TCddaManager::TrackFile(const std::string& name) {
  // The name after its first three characters must be 1 to 9 digits, few enough for stoi to hold.
  // Example: "CD_7" and "CD_007" both give "07", "CD_123" gives "123".
  const std::string_view digits = std::string_view(name).substr(3);
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  std::string number = std::to_string(std::stoi(std::string(digits)));
  if (number.size() < 2) number.insert(0, "0");
  // The first extension found in this order wins; a lookup that throws counts as not found.
  for (const char* extension : {".ogg", ".flac", ".wav", ".mp3"}) {
    const std::string file = "cdda\\track" + number + extension;
    try {
      if (Context().files.Exists(file)) return file;
    } catch (const KestError&) {
    }
  }
  return {};
}

std::unique_ptr<TDMediaItem> TCddaManager::MakeItem(const std::string& file_name) {
  const std::string track = TrackFile(file_name);
  MediaHandle handle = 0;
  if (track.empty()) {
    Context().note(file_name + cp932::FromUtf8(": no ripped track cdda\\trackNN.ogg, .flac, .wav or .mp3 for it in the game folder"));
  } else {
    try {
      std::unique_ptr<TStream> stream = Context().files.OpenRange(track);
      const std::string extension = LowerExtension(track);
      // Ogg and WAV have their own readers, any other extension (".flac", ".mp3") goes to FFmpeg;
      // the second argument is false only for WAV.
      handle = Context().library.VoiceAdd(extension == ".ogg"   ? OpenVorbis(std::move(stream))
                                          : extension == ".wav" ? OpenWav(std::move(stream))
                                                                : OpenFfmpegAudio(std::move(stream)),
                                          extension != ".wav");
    } catch (const KestError& error) {
      Context().note(error.what());
    }
  }
  return std::make_unique<TCddaItem>(*this, Context().library, handle);
}

std::unique_ptr<TDMediaItem> TWmpManager::MakeItem(const std::string& file_name) {
  const MediaHandle handle = OpenHandle(file_name, [&] {
    // Reads the whole file into memory, where the other kinds open a range of it.
    return Context().library.WmpmanAdd(std::make_unique<TMemoryStream>(Context().files.ReadFile(file_name), file_name));
  });
  return std::make_unique<TWmpItem>(*this, Context().library, handle);
}

TVideoItem::~TVideoItem() {
  if (handle_) library_.VidmanDel(handle_);
}

ItemId TVideoManager::OpenMovie(const std::string& file_name, bool to_surface) {
  // Stored before Open because MakeItem, called from it, reads to_surface_.
  to_surface_ = to_surface;
  return Open(file_name);
}

std::unique_ptr<TDMediaItem> TVideoManager::MakeItem(const std::string& file_name) {
  const MediaHandle handle =
      OpenHandle(file_name, [&] { return Context().library.VidmanAdd(Context().files.OpenRange(file_name), to_surface_); });
  return std::make_unique<TVideoItem>(*this, Context().library, handle);
}

ManagerKind ManagerKindOfName(std::string_view file_name) {
  struct Row {
    std::string_view extension;
    ManagerKind kind;
  };
  // ".sgt" goes to the MIDI manager, which makes silent segment items for it.
  static constexpr Row kByExtension[] = {
      {".mid", ManagerKind::kMidi}, {".sgt", ManagerKind::kMidi}, {".wma", ManagerKind::kWmp},
      {".asf", ManagerKind::kWmp},  {".wmv", ManagerKind::kWmp},  {".ogg", ManagerKind::kOgg},
      {".wav", ManagerKind::kOgg},
  };
  const std::string extension = LowerExtension(file_name);
  for (const Row& row : kByExtension)
    if (row.extension == extension) return row.kind;
  // Checked after the extensions, and with case kept: "CD_01.ogg" is an Ogg file, and "cd_01" is
  // nothing.
  if (file_name.starts_with("CD_")) return ManagerKind::kCdda;
  return ManagerKind::kNone;
}

TMediaManagers::TMediaManagers(TVrFileManager& files, TKestMediaLibrary& library,
                               std::function<void(const std::string&)> note, SoundOptions sound)
    : files_(files), note_(std::move(note)) {
  const MediaContext context{files, library, note_, sound};
  wave_ = std::make_unique<TWaveManager>(context);
  wmp_ = std::make_unique<TWmpManager>(context);
  ogg_ = std::make_unique<TOggManager>(context);
  cdda_ = std::make_unique<TCddaManager>(context);
  video_ = std::make_unique<TVideoManager>(context);
  const std::optional<std::string> font = sound.sound_font ? sound.sound_font : FindSoundFont();
  // Without a font, or with an empty one, there is no MIDI manager; ManagerFor then notes it once
  // and returns null.
  if (font && !font->empty()) midi_ = std::make_unique<TMidiManager>(context, *font);
}

bool TMediaManagers::FileExists(const std::string& file_name) {
  // Empty and outside names are not looked up, and a lookup that throws counts as missing.
  if (file_name.empty() || IsOutsidePath(file_name)) return false;
  try {
    return files_.Exists(file_name);
  } catch (const KestError&) {
    return false;
  }
}

// Like ManagerFor but without the note for a missing MIDI manager.
TMediaManager* TMediaManagers::ManagerOfKind(ManagerKind kind) {
  switch (kind) {
    case ManagerKind::kOgg: return ogg_.get();
    case ManagerKind::kWmp: return wmp_.get();
    case ManagerKind::kCdda: return cdda_.get();
    case ManagerKind::kMidi: return midi_.get();
    case ManagerKind::kNone: return nullptr;
  }
  return nullptr;
}

TMediaManager* TMediaManagers::ManagerFor(std::string_view file_name) {
  switch (ManagerKindOfName(file_name)) {
    case ManagerKind::kOgg: return ogg_.get();
    case ManagerKind::kWmp: return wmp_.get();
    case ManagerKind::kCdda: return cdda_.get();
    case ManagerKind::kMidi:
      if (!midi_ && !midi_noted_) {
        midi_noted_ = true;
        note_(std::string(file_name) + cp932::FromUtf8(": no General MIDI sound font was found, MIDI stays silent"));
      }
      return midi_.get();
    case ManagerKind::kNone: return nullptr;
  }
  return nullptr;
}

template <typename F>
void TMediaManagers::ForSoundManagers(F&& f) {
  // The video manager is not among them; the cast gives the list one element type.
  for (TMediaManager* manager : {wave_.get(), wmp_.get(), ogg_.get(), cdda_.get(), static_cast<TMediaManager*>(midi_.get())})
    if (manager) f(*manager);
}

void TMediaManagers::SetSoundOn(bool on) {
  sound_on_ = on;
  // Movies do not follow the sound switch.
  ForSoundManagers([on](TMediaManager& manager) { manager.SetEnabled(on); });
}

void TMediaManagers::Deactivate() {
  ForSoundManagers([](TMediaManager& manager) {
    // A disabled manager is left alone, as SetEnabled(false) already suspended it; ResumeAll would
    // not run on it anyway.
    if (manager.Enabled()) manager.SuspendAll();
  });
  video_->SuspendAll();
}

void TMediaManagers::Activate() {
  ForSoundManagers([](TMediaManager& manager) {
    if (manager.Enabled()) manager.ResumeAll();
  });
  video_->ResumeAll();
}

std::vector<std::string> TMediaManagers::MidiPorts() const { return midi_ ? midi_->Ports() : std::vector<std::string>{}; }

std::string TMediaManagers::MidiPort() const {
  if (!midi_) return {};
  // The port's name from the same list Ports gives; empty without a MIDI manager.
  return midi_->Ports()[static_cast<std::size_t>(midi_->PortIndex())];
}

void TMediaManagers::SelectMidiPort(const std::string& name) {
  if (midi_) midi_->SelectPort(name);
}

}  // namespace kest::media
