#include "media/managers.h"

#include <algorithm>
#include <cmath>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/messages.h"
#include "media/vorbis_decoder.h"
#include "media/wav_reader.h"
#include "media/wave_output.h"
#include "vfs/file_manager.h"

namespace kest::media {

namespace {

std::string LowerExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// An Ogg or WAV file as a voice of the mixer. A refused file leaves the item without a voice.
class TOggItem final : public TDMediaItem {
 public:
  TOggItem(TMediaManager& manager, TKestMediaLibrary& library, MediaHandle handle)
      : TDMediaItem(manager), library_(library), handle_(handle) {}
  ~TOggItem() override {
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

// An Ogg or WAV file as a buffer of the own wave output. Its level is
// ((max(v, −5000) + 5000) × 256) div 5000; it has no pan. A refused file leaves it without a
// buffer.
class TOggWaveItem final : public TDMediaItem {
 public:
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
    return per_ms > 0 ? static_cast<std::int32_t>(std::lround(static_cast<double>(output_->PlayedBytes(buffer_)) / per_ms)) : 0;
  }
  void SetPosition(std::int32_t ms) override {
    if (!output_) return;
    const std::int64_t bytes = std::llround(static_cast<double>(std::max(ms, 0)) * static_cast<double>(output_->BytesPerSecond(buffer_)) / 1000.0);
    output_->SetReadBytes(buffer_, bytes);
  }
  std::int32_t GetLen() override {
    if (!output_) return 0;
    const std::int64_t per_second = output_->BytesPerSecond(buffer_);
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
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() >= 2 && name[1] == ':');
}

ItemId TMediaManager::Open(const std::string& file_name) {
  std::unique_ptr<TDMediaItem> item = MakeItem(file_name);
  if (!item) return 0;
  const ItemId id = next_id_++;
  items_.emplace(id, std::move(item));
  return id;
}

TDMediaItem* TMediaManager::Find(ItemId id) {
  const auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second.get();
}

void TMediaManager::Close(ItemId id) { items_.erase(id); }

void TMediaManager::Clear() { items_.clear(); }

void TMediaManager::SuspendAll() {
  if (!enabled_ || suspended_) return;
  suspended_ = true;
  for (auto& [id, item] : items_) {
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
    item->SuspendMark = 0;
    item->Play();
  }
}

void TMediaManager::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  if (!enabled) {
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
  if (!Context().sound.direct_sound) {
    if (!wave_output_) wave_output_ = std::make_unique<TWaveOutput>(Context().library.Mixer(), Context().sound.delay_time);
    if (IsOutsidePath(file_name)) {
      Context().note(file_name + cp932::FromUtf8(": a path outside the title opens nothing"));
      return std::make_unique<TOggWaveItem>(*this, nullptr, 0);
    }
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
  MediaHandle handle = 0;
  if (IsOutsidePath(file_name)) {
    Context().note(file_name + cp932::FromUtf8(": a path outside the title opens nothing"));
  } else {
    try {
      handle = Context().library.OggmanAdd(Context().files.OpenRange(file_name), LowerExtension(file_name) == ".ogg");
    } catch (const KestError& error) {
      Context().note(error.what());
    }
  }
  return std::make_unique<TOggItem>(*this, Context().library, handle);
}

std::unique_ptr<TDMediaItem> TUnbuiltManager::MakeItem(const std::string& file_name) {
  Context().note(file_name + cp932::FromUtf8(": " + what_ + " not supported yet"));
  return std::make_unique<TDMediaItem>(*this);
}

ManagerKind ManagerKindOfName(std::string_view file_name) {
  struct Row {
    std::string_view extension;
    ManagerKind kind;
  };
  static constexpr Row kByExtension[] = {
      {".mid", ManagerKind::kMidi}, {".sgt", ManagerKind::kMidi}, {".wma", ManagerKind::kWmp},
      {".asf", ManagerKind::kWmp},  {".wmv", ManagerKind::kWmp},  {".ogg", ManagerKind::kOgg},
      {".wav", ManagerKind::kOgg},
  };
  const std::string extension = LowerExtension(file_name);
  for (const Row& row : kByExtension)
    if (row.extension == extension) return row.kind;
  if (file_name.starts_with("CD_")) return ManagerKind::kCdda;
  return ManagerKind::kNone;
}

TMediaManagers::TMediaManagers(TVrFileManager& files, TKestMediaLibrary& library,
                               std::function<void(const std::string&)> note, SoundOptions sound)
    : files_(files), note_(std::move(note)) {
  const MediaContext context{files, library, note_, sound};
  wave_ = std::make_unique<TWaveManager>(context);
  wmp_ = std::make_unique<TUnbuiltManager>(context, "Windows Media sound is");
  ogg_ = std::make_unique<TOggManager>(context);
  cdda_ = std::make_unique<TUnbuiltManager>(context, "CD audio is");
  video_ = std::make_unique<TUnbuiltManager>(context, "movies are");
}

bool TMediaManagers::FileExists(const std::string& file_name) {
  if (file_name.empty() || IsOutsidePath(file_name)) return false;
  try {
    return files_.Exists(file_name);
  } catch (const KestError&) {
    return false;
  }
}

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
        note_(std::string(file_name) + cp932::FromUtf8(": MIDI is not supported yet"));
      }
      return midi_.get();
    case ManagerKind::kNone: return nullptr;
  }
  return nullptr;
}

template <typename F>
void TMediaManagers::ForSoundManagers(F&& f) {
  for (TMediaManager* manager : {wave_.get(), wmp_.get(), ogg_.get(), cdda_.get(), midi_.get()})
    if (manager) f(*manager);
}

void TMediaManagers::SetSoundOn(bool on) {
  sound_on_ = on;
  ForSoundManagers([on](TMediaManager& manager) { manager.SetEnabled(on); });
}

void TMediaManagers::Deactivate() {
  ForSoundManagers([](TMediaManager& manager) {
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

std::vector<std::string> TMediaManagers::MidiPorts() const {
  if (!midi_) return {};
  return {cp932::FromUtf8("MIDIマッパー")};
}

}  // namespace kest::media
