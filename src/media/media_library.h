#pragma once
// The media library: the playback objects that media items stand on, addressed by int32
// handles that carry a generation count, so a freed handle answers 0 and does nothing. Every
// sound reaches the one mixer; the shell connects the mixer to the sound output.
//
// Families:
//   - Ogg Vorbis and WAV (OggmanAdd ...): a mixer voice each;
//   - Windows-Media sound (WmpmanAdd): the whole file in memory, decoded by FFmpeg, a mixer
//     voice driven by the Ogg family's operations;
//   - movies (VidmanAdd, Video...): FFmpeg over our stream (movie.h). A movie's sound is a mixer
//     voice and its position is the movie's clock; a movie without sound runs on the tick (the
//     platform's millisecond tick, virtual in a headless run). Its picture is a BGRX frame, the
//     frame of the clock's time. An overlay movie is drawn by the shell over the scene in the
//     output (VisibleOverlays), a surface movie by its object into the scene.
// Vorbis and Windows-Media sounds and movies decode ahead on worker threads when the decode
// mode says so (decode_ahead.h): a movie's sound through its voice, its pictures through a
// picture worker of the movie. Each worker belongs to its item and ends with it.
// Booleans are answered as bool; the library's -1/0 convention is the caller's business.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/decode_ahead.h"
#include "media/mixer.h"
#include "vfs/stream.h"

namespace kest::media {

// The version of the library interface the player is built against.
inline constexpr std::int32_t kestVersion = 108;

using MediaHandle = std::int32_t;

class TKestMediaLibrary {
 public:
  TKestMediaLibrary();
  ~TKestMediaLibrary();

  TMixer& Mixer() { return mixer_; }

  // How the items opened from now on decode (kInline until set).
  void SetDecodeMode(DecodeMode mode) { decode_mode_ = mode; }
  DecodeMode GetDecodeMode() const { return decode_mode_; }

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

  // Any other decoder (MIDI songs, CD tracks) as a voice, driven by the Ogg family's operations;
  // `decode_ahead` for the decoders worth a worker.
  MediaHandle VoiceAdd(std::unique_ptr<TDecoder> decoder, bool decode_ahead = false);

  // A Windows-Media sound file (the whole file in memory) as a voice. Throws FormatError when
  // it is refused (no sound stream, truncated, empty).
  MediaHandle WmpmanAdd(std::unique_ptr<TStream> whole_file);

  // ---- movies
  struct VideoRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const VideoRect&, const VideoRect&) = default;
  };
  // Opens a movie; `to_surface` false makes it an overlay. Throws FormatError when refused.
  MediaHandle VidmanAdd(std::unique_ptr<TStream> stream, bool to_surface);
  void VidmanDel(MediaHandle handle);

  bool VideoPlay(MediaHandle handle);
  bool VideoPause(MediaHandle handle);
  bool VideoIsPlaying(MediaHandle handle);
  bool VideoIsPaused(MediaHandle handle);
  bool VideoIsEnd(MediaHandle handle);
  std::int32_t VideoGetLen(MediaHandle handle);
  std::int32_t VideoGetPosition(MediaHandle handle);
  void VideoSetPosition(MediaHandle handle, std::int32_t ms);
  std::int32_t VideoGetVol(MediaHandle handle);
  void VideoSetVol(MediaHandle handle, std::int32_t level);
  std::int32_t VideoGetPan(MediaHandle handle);
  void VideoSetPan(MediaHandle handle, std::int32_t pan);
  bool VideoGetAutoRepeat(MediaHandle handle);
  void VideoSetAutoRepeat(MediaHandle handle, bool repeat);
  // The part of the movie's picture shown and where (scene pixels) an overlay shows it.
  void VideoSetRect(MediaHandle handle, const VideoRect& source, const VideoRect& dest);
  bool VideoGetVisible(MediaHandle handle);
  void VideoSetVisible(MediaHandle handle, bool visible);
  std::int32_t VideoGetSourceWidth(MediaHandle handle);
  std::int32_t VideoGetSourceHeight(MediaHandle handle);
  // True when the frame of the clock's time was not yet read through VideoPicture.
  bool VideoNeedPaint(MediaHandle handle);
  // The frame of the clock's time (B, G, R, X rows of the source width); none for a stale
  // handle. Valid until the next call on this movie.
  const std::vector<std::uint8_t>* VideoPicture(MediaHandle handle);

  // What the shell lays over the scene: each visible overlay movie with its picture now.
  struct OverlayView {
    MediaHandle handle = 0;
    VideoRect source, dest;
    std::int32_t width = 0, height = 0;  // the picture's
    std::uint64_t serial = 0;            // changes with the picture
    const std::vector<std::uint8_t>* picture = nullptr;
  };
  std::vector<OverlayView> VisibleOverlays();

  // The millisecond tick that movies without sound run on (wrapping at 2^32).
  void SetTick(std::function<std::uint32_t()> tick) { tick_ = std::move(tick); }
  std::uint32_t Tick() const;

 private:
  struct Video;
  Video* FindVideo(MediaHandle handle);
  // The clock of a movie in ms, limited to its length; a repeating movie wraps.
  std::int64_t VideoClock(Video& video);
  // Advances the shown frame to the clock.
  void Advance(Video& video);

  static std::int32_t ToMs(std::int64_t frames) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(MsOfFrames(frames), INT32_MAX));
  }

  TMixer mixer_;
  DecodeMode decode_mode_ = DecodeMode::kInline;
  std::function<std::uint32_t()> tick_;
  std::map<MediaHandle, std::unique_ptr<Video>> videos_;
  MediaHandle next_video_ = 1;  // never reused: a freed movie's handle finds nothing
};

}  // namespace kest::media
