#pragma once
// The media library: the playback objects that media items stand on, addressed by int32
// handles that carry a generation count, so a freed handle answers 0 and does nothing. Every
// sound reaches the one mixer; the shell connects the mixer to the sound output.
//
// Families:
//   - Ogg Vorbis and WAV (OggmanAdd ...): a mixer voice each, built;
//   - Windows-Media sound (WmpmanAdd) and movies (VidmanAdd): not built yet; Add refuses with a
//     message that says so, and the handle-taking operations answer 0.
// Booleans are answered as bool; the library's -1/0 convention is the caller's business.

#include <cstdint>
#include <memory>
#include <string>

#include "media/mixer.h"
#include "vfs/stream.h"

namespace kest::media {

// The version of the library interface the player is built against.
inline constexpr std::int32_t kestVersion = 108;

using MediaHandle = std::int32_t;

class TKestMediaLibrary {
 public:
  TKestMediaLibrary() = default;

  TMixer& Mixer() { return mixer_; }

  // Opens a stream as Ogg Vorbis (is_ogg) or WAV. Throws FormatError when the stream is refused.
  MediaHandle OggmanAdd(std::unique_ptr<TStream> stream, bool is_ogg);
  void OggmanDel(MediaHandle handle) { mixer_.Remove(handle); }

  bool OggPlay(MediaHandle handle) { return mixer_.Play(handle); }
  bool OggPause(MediaHandle handle) { return mixer_.Pause(handle); }
  bool OggIsPlaying(MediaHandle handle) { return mixer_.State(handle) == VoiceState::kPlaying; }
  bool OggIsPaused(MediaHandle handle) { return mixer_.State(handle) == VoiceState::kPaused; }
  bool OggIsEnd(MediaHandle handle) { return mixer_.Ended(handle); }
  std::int32_t OggGetLen(MediaHandle handle) { return ToMs(mixer_.LengthFrames(handle)); }
  std::int32_t OggGetPosition(MediaHandle handle) { return ToMs(mixer_.PositionFrames(handle)); }
  void OggSetPosition(MediaHandle handle, std::int32_t ms) { mixer_.Seek(handle, FramesOfMs(std::max(ms, 0))); }
  std::int32_t OggGetVol(MediaHandle handle) { return mixer_.Level(handle); }
  void OggSetVol(MediaHandle handle, std::int32_t level) { mixer_.SetLevel(handle, level); }
  std::int32_t OggGetPan(MediaHandle handle) { return mixer_.Pan(handle); }
  void OggSetPan(MediaHandle handle, std::int32_t pan) { mixer_.SetPan(handle, pan); }
  bool OggGetAutoRepeat(MediaHandle handle) { return mixer_.Repeat(handle); }
  void OggSetAutoRepeat(MediaHandle handle, bool repeat) { mixer_.SetRepeat(handle, repeat); }

  // Any other decoder (MIDI songs, CD tracks) as a voice, driven by the Ogg family's operations.
  MediaHandle VoiceAdd(std::unique_ptr<TDecoder> decoder);

  // Not built yet: each throws KestError saying so, with the file's name.
  MediaHandle WmpmanAdd(const std::string& name);
  MediaHandle VidmanAdd(const std::string& name);

 private:
  static std::int32_t ToMs(std::int64_t frames) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(MsOfFrames(frames), INT32_MAX));
  }

  TMixer mixer_;
};

}  // namespace kest::media
