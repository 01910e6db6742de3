#pragma once
// The media managers: each is a list of the items of its kind, with the sound switch (Enabled)
// and the pause for the window's background (Suspended).
//
//   OggMan    .ogg, .wav                   TOggItem: a voice of the mixer; with "DirectSound" off
//                                          TOggWaveItem: a buffer of the own wave output
//   WmpMan    .wma, .asf, .wmv as sound    TWmpItem: the whole file in memory, decoded by FFmpeg,
//                                          a mixer voice
//   CddaMan   "CD_" + track number         TCddaItem: the ripped track cdda/trackNN.(ogg|flac|wav|mp3)
//                                          as a mixer voice; without one the item never plays
//   MidiMan   .mid, .sgt                   TMidiItem: a song rendered by FluidSynth as a mixer voice;
//                                          made only when a General MIDI sound font is found
//   VideoMan  movies                       TVideoItem: a movie of the library, read as a range
//                                          stream (never copied out to a temporary file)
//   WaveMan   a list no kind fills
//
// Items are addressed by ids that are never reused: a closed item's id finds nothing, and the
// object holding it then answers as without an item.
//
// A refused file still opens an item: it has no voice, is silent and answers 0 everywhere; the
// fault is reported once through the note sink, with the file and what is wrong.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/media_item.h"
#include "media/media_library.h"

namespace kest {
class TVrFileManager;
}

namespace kest::media {

using ItemId = std::int32_t;

// game.ini's sound settings: "DirectSound" chooses the library's voices (true) or the player's
// own wave output for Ogg and WAV; DelayTime sizes the own output's blocks.
struct SoundOptions {
  bool direct_sound = true;
  std::int32_t delay_time = 500;
  // The General MIDI sound font: unset looks in the system's usual places, "" means none.
  std::optional<std::string> sound_font;
};

struct MediaContext {
  TVrFileManager& files;
  TKestMediaLibrary& library;
  // Receives each fault once (CP932 text).
  std::function<void(const std::string&)> note;
  SoundOptions sound;
};

class TMediaManager {
 public:
  explicit TMediaManager(MediaContext context) : context_(std::move(context)) {}
  virtual ~TMediaManager() = default;
  TMediaManager(const TMediaManager&) = delete;
  TMediaManager& operator=(const TMediaManager&) = delete;

  // A new item for the file; 0 when the manager makes none for such a name.
  ItemId Open(const std::string& file_name);
  TDMediaItem* Find(ItemId id);
  void Close(ItemId id);
  void Clear();
  std::size_t Count() const { return items_.size(); }

  // Pauses what plays and marks it; only when enabled and not yet suspended.
  void SuspendAll();
  // Plays every marked item; only when enabled and suspended.
  void ResumeAll();
  // The sound switch: off suspends, then clears Enabled; on sets it, then resumes.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  bool Suspended() const { return suspended_; }

 protected:
  virtual std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) = 0;
  MediaContext& Context() { return context_; }
  // True, after telling the note, for a name that would leave the title's folders.
  bool RefusedAsOutside(const std::string& file_name);
  // The handle `open` makes for the file; 0 for a name outside the title or a file `open`
  // refuses (the note is told why).
  MediaHandle OpenHandle(const std::string& file_name, const std::function<MediaHandle()>& open);

 private:
  MediaContext context_;
  std::map<ItemId, std::unique_ptr<TDMediaItem>> items_;
  ItemId next_id_ = 1;
  bool enabled_ = true;
  bool suspended_ = false;
};

class TWaveOutput;

// Ogg and WAV: a voice of the mixer each (TOggItem), or with "DirectSound" off a buffer of the
// own wave output (TOggWaveItem), which the first such item opens.
class TOggManager final : public TMediaManager {
 public:
  explicit TOggManager(MediaContext context);
  ~TOggManager() override;

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) override;

 private:
  std::unique_ptr<TWaveOutput> wave_output_;
};

class TMidiSynth;

// MIDI: one song plays at a time, through one output port, "MIDIマッパー". The synthesizer and
// its sound font load with the first song. ".sgt" files open a silent item of length 0 that
// ends once played.
class TMidiManager final : public TMediaManager {
 public:
  TMidiManager(MediaContext context, std::string sound_font);
  ~TMidiManager() override;

  std::vector<std::string> Ports() const;
  std::int32_t PortIndex() const { return port_; }
  // An index outside the list is clamped into it; an unknown name selects the first port.
  void SelectPort(std::int32_t index);
  void SelectPort(const std::string& name);

  // Playing an item stops the one playing before it.
  void MakeCurrent(TDMediaItem* item);
  void Forget(TDMediaItem* item);

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) override;

 private:
  std::string sound_font_;
  std::shared_ptr<TMidiSynth> synth_;
  bool synth_failed_ = false;
  TDMediaItem* current_ = nullptr;
  std::int32_t port_ = 0;
};

// CD tracks: "CD_2" plays the ripped track cdda\track02 of the game folder (.ogg, .flac, .wav,
// .mp3, tried in that order, case ignored; two digits at least). One track plays at a time;
// positions and lengths are whole seconds × 1,000, as a drive reports them; the volume is the CD
// line's linear gain (max(v, −5000) + 5000) ÷ 5000.
class TCddaManager final : public TMediaManager {
 public:
  using TMediaManager::TMediaManager;
  ~TCddaManager() override;
  // Playing an item stops the one playing before it.
  void MakeCurrent(TDMediaItem* item);
  void Forget(TDMediaItem* item);
  bool IsCurrent(const TDMediaItem* item) const { return current_ == item; }

  // The track's file name for "CD_" + number, or "" when the title has none.
  std::string TrackFile(const std::string& name);

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) override;

 private:
  TDMediaItem* current_ = nullptr;
};

// Windows-Media sound: the whole file read into memory and decoded by FFmpeg, as a mixer voice.
// A refused file (no sound in it, truncated, empty) opens a silent item and is reported once.
class TWmpManager final : public TMediaManager {
 public:
  using TMediaManager::TMediaManager;

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) override;
};

// A movie: the common operations, and what the movie object reads and sets besides them. A
// refused file opens an item without a movie: empty, 0 everywhere.
class TVideoItem final : public TDMediaItem {
 public:
  TVideoItem(TMediaManager& manager, TKestMediaLibrary& library, MediaHandle handle)
      : TDMediaItem(manager), library_(library), handle_(handle) {}
  ~TVideoItem() override;

  bool GetAutoRepeat() override { return library_.VideoGetAutoRepeat(handle_); }
  void SetAutoRepeat(bool repeat) override { library_.VideoSetAutoRepeat(handle_, repeat); }
  std::int32_t GetPan() override { return library_.VideoGetPan(handle_); }
  std::int32_t GetVol() override { return library_.VideoGetVol(handle_); }
  void SetPan(std::int32_t pan) override { library_.VideoSetPan(handle_, pan); }
  void SetVol(std::int32_t level) override { library_.VideoSetVol(handle_, level); }
  std::int32_t GetPosition() override { return library_.VideoGetPosition(handle_); }
  void SetPosition(std::int32_t ms) override { library_.VideoSetPosition(handle_, std::max(ms, 0)); }
  std::int32_t GetLen() override { return library_.VideoGetLen(handle_); }
  bool IsEnd() override { return library_.VideoIsEnd(handle_); }
  bool IsPlaying() override { return library_.VideoIsPlaying(handle_); }
  bool IsPaused() override { return library_.VideoIsPaused(handle_); }
  // Movies play at once, whatever the sound switch says.
  void Play() override { library_.VideoPlay(handle_); }
  void Pause() override { library_.VideoPause(handle_); }

  bool HasMovie() const { return handle_ != 0; }
  std::int32_t SourceWidth() { return library_.VideoGetSourceWidth(handle_); }
  std::int32_t SourceHeight() { return library_.VideoGetSourceHeight(handle_); }
  bool NeedPaint() { return library_.VideoNeedPaint(handle_); }
  // The picture now, B, G, R, X rows of SourceWidth(); none without a movie.
  const std::vector<std::uint8_t>* Picture() { return library_.VideoPicture(handle_); }
  void SetRect(const TKestMediaLibrary::VideoRect& source, const TKestMediaLibrary::VideoRect& dest) {
    library_.VideoSetRect(handle_, source, dest);
  }
  bool GetVisible() { return library_.VideoGetVisible(handle_); }
  void SetVisible(bool visible) { library_.VideoSetVisible(handle_, visible); }
  // The millisecond tick the movie object checks for new pictures by.
  std::uint32_t Tick() const { return library_.Tick(); }

 private:
  TKestMediaLibrary& library_;
  MediaHandle handle_;
};

// Movies. `to_surface` false opens an overlay movie (drawn by the shell over the scene), true
// one the movie object copies into its picture.
class TVideoManager final : public TMediaManager {
 public:
  using TMediaManager::TMediaManager;
  ItemId OpenMovie(const std::string& file_name, bool to_surface);
  TVideoItem* FindMovie(ItemId id) { return static_cast<TVideoItem*>(Find(id)); }

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string& file_name) override;

 private:
  bool to_surface_ = false;
};

// A real path ("/x", "\x", "C:x"): it opens nothing, only names inside the title are read.
bool IsOutsidePath(std::string_view name);

// The manager a sound file name goes to, by its extension (in lower case) or its "CD_" prefix.
enum class ManagerKind { kNone, kOgg, kWmp, kCdda, kMidi };
ManagerKind ManagerKindOfName(std::string_view file_name);

// The list no kind fills: it only takes part in the sound switch.
class TWaveManager final : public TMediaManager {
 public:
  using TMediaManager::TMediaManager;

 protected:
  std::unique_ptr<TDMediaItem> MakeItem(const std::string&) override { return nullptr; }
};

// The managers of one run, made at "MediaInit" and freed at "MediaFinal".
class TMediaManagers {
 public:
  TMediaManagers(TVrFileManager& files, TKestMediaLibrary& library, std::function<void(const std::string&)> note,
                 SoundOptions sound = {});

  TMediaManager& OggMan() { return *ogg_; }
  TMediaManager& WmpMan() { return *wmp_; }
  TMediaManager& CddaMan() { return *cdda_; }
  TMidiManager* MidiMan() { return midi_.get(); }  // none without a sound font
  TVideoManager& VideoMan() { return *video_; }
  TMediaManager& WaveMan() { return *wave_; }

  // The manager for a sound file name, or none.
  TMediaManager* ManagerFor(std::string_view file_name);
  TMediaManager* ManagerOfKind(ManagerKind kind);
  // Whether a name opens a file of the title (EnsureFile): "CD_" names need none.
  bool FileExists(const std::string& file_name);

  // The scene's sound switch: every manager but VideoMan.
  void SetSoundOn(bool on);
  bool SoundOn() const { return sound_on_; }
  // The window went to the background / came back.
  void Deactivate();
  void Activate();

  // The MIDI output ports ("MIDIマッパー" when MIDI plays); none without MidiMan.
  std::vector<std::string> MidiPorts() const;
  // "@MidiPort": the selected port's name ("" without MidiMan); a write selects by name.
  std::string MidiPort() const;
  void SelectMidiPort(const std::string& name);

 private:
  template <typename F>
  void ForSoundManagers(F&& f);

  TVrFileManager& files_;
  std::function<void(const std::string&)> note_;
  std::unique_ptr<TMediaManager> wave_, wmp_, ogg_, cdda_;
  std::unique_ptr<TVideoManager> video_;
  std::unique_ptr<TMidiManager> midi_;
  bool sound_on_ = true;
  bool midi_noted_ = false;
};

}  // namespace kest::media
