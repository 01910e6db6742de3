#include "media/managers.h"

#include <algorithm>

#include "core/cp932.h"
#include "core/errors.h"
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

std::unique_ptr<TDMediaItem> TOggManager::MakeItem(const std::string& file_name) {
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
                               std::function<void(const std::string&)> note)
    : files_(files), note_(std::move(note)) {
  const MediaContext context{files, library, note_};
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
