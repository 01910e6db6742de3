/*
 * Sound files and movies become handles of the library here: Ogg, WAV and Windows-Media streams
 * are wrapped in a rate converter and added to the mixer as voices, and movies are kept in a map
 * by handle, each with an optional sound voice. A movie with sound takes its clock from its
 * voice's mixer position, so play, pause, seek, volume, pan and repeat go to the mixer. A movie
 * without sound runs on a tick clock, base_ms plus the ticks since start_tick. Every picture
 * reader first advances the movie to its clock and compares frame serials to decide whether a
 * paint is due.
 */
#include "media/media_library.h"

#include <algorithm>
#include <chrono>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/ffmpeg_audio.h"
#include "media/movie.h"
#include "media/vorbis_decoder.h"
#include "media/wav_reader.h"

namespace kest::media {

// WAV is read from memory-cheap PCM or ADPCM in the pull; Vorbis and FFmpeg's decoders are
// the heavy ones and decode ahead.
MediaHandle TKestMediaLibrary::OggmanAdd(std::unique_ptr<TStream> stream, bool is_ogg) {
  // Vorbis decodes ahead of the mixer; WAV is pulled directly.
  if (is_ogg) return VoiceAdd(OpenVorbis(std::move(stream)), true);
  return VoiceAdd(OpenWav(std::move(stream)), false);
}

// The mixer answers 0 when it takes no more voices; that is thrown as an error, so a handle
// returned from here is never 0.
MediaHandle TKestMediaLibrary::VoiceAdd(std::unique_ptr<TDecoder> decoder, bool ahead) {
  std::unique_ptr<TRateConverter> source = MakeRateConverter(std::move(decoder));
  if (ahead) source = DecodeAhead(std::move(source), decode_mode_);
  const MediaHandle handle = mixer_.Add(std::move(source));
  if (handle == 0) throw KestError("too many sounds at once");
  return handle;
}

MediaHandle TKestMediaLibrary::WmpmanAdd(std::unique_ptr<TStream> whole_file) {
  return VoiceAdd(OpenFfmpegAudio(std::move(whole_file)), true);
}

// ---- movies

struct TKestMediaLibrary::Video {
  std::shared_ptr<TMovie> movie;
  // A nonzero voice makes the mixer's position the movie's clock, and the tick fields below are
  // then unused.
  VoiceId voice = 0;  // the movie's sound; 0: the movie runs on the tick
  bool to_surface = false;
  // The tick clock: the position at `start_tick`, and whether it runs.
  bool playing = false;
  bool paused = false;
  // The position at start_tick; while paused it holds the frozen position.
  std::int64_t base_ms = 0;
  std::uint32_t start_tick = 0;
  bool repeat = false;
  std::int32_t level = 0, pan = 0;
  bool visible = false;
  VideoRect source, dest;
  // Starting at 1 against painted 0 makes a new movie ask for its first paint.
  std::uint64_t serial = 1;   // counts the frames shown
  std::uint64_t painted = 0;  // the serial last read through VideoPicture
};

TKestMediaLibrary::TKestMediaLibrary() = default;
TKestMediaLibrary::~TKestMediaLibrary() = default;

std::uint32_t TKestMediaLibrary::Tick() const {
  // A set tick_ replaces the clock; otherwise the steady clock's milliseconds are truncated to 32
  // bits and wrap.
  if (tick_) return tick_();
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

MediaHandle TKestMediaLibrary::VidmanAdd(std::unique_ptr<TStream> stream, bool to_surface) {
  auto video = std::make_unique<Video>();
  video->movie = TMovie::Open(std::move(stream));
  video->to_surface = to_surface;
  if (std::unique_ptr<TDecoder> sound = TMovie::SoundDecoder(video->movie)) {
    // The sound's rewind moves the pictures too, so its worker never rewinds on its own.
    video->voice = mixer_.Add(DecodeAhead(MakeRateConverter(std::move(sound)), decode_mode_, false));
    if (video->voice == 0) throw KestError("too many sounds at once");
  }
  // Inline decoding starts no picture worker; kWait passes true to the worker.
  if (decode_mode_ != DecodeMode::kInline) video->movie->StartPictureWorker(decode_mode_ == DecodeMode::kWait);
  // Handles come from a counter and are not handed out twice.
  const MediaHandle handle = next_video_++;
  videos_.emplace(handle, std::move(video));
  return handle;
}

void TKestMediaLibrary::VidmanDel(MediaHandle handle) {
  const auto found = videos_.find(handle);
  // An unknown handle does nothing; the voice and picture worker both stop before the entry is
  // erased.
  if (found == videos_.end()) return;
  if (found->second->voice) mixer_.Remove(found->second->voice);  // ends the sound's worker
  found->second->movie->StopPictureWorker();
  videos_.erase(found);
}

TKestMediaLibrary::Video* TKestMediaLibrary::FindVideo(MediaHandle handle) {
  const auto found = videos_.find(handle);
  return found == videos_.end() ? nullptr : found->second.get();
}

std::int64_t TKestMediaLibrary::VideoClock(Video& video) {
  const std::int64_t length = video.movie->LengthMs();
  // Mixer frames are converted to milliseconds and capped at the movie's length.
  if (video.voice) return std::min<std::int64_t>(MsOfFrames(mixer_.PositionFrames(video.voice)), length);
  std::int64_t position = video.base_ms;
  const std::uint32_t now = Tick();
  // The unsigned difference survives a tick wrap: start 0xFFFFFF00 and now 0x100 give 512 ms.
  if (video.playing && !video.paused) position += static_cast<std::uint32_t>(now - video.start_tick);
  if (position < length) return position;
  // Example: base 1000, start 5000, now 7500 gives 3500; with length 3000 and repeat that is 500,
  // the movie seeks to 0 and the clock is rebased to 500 at now. A length of 0 never repeats.
  if (video.repeat && length > 0) {
    position %= length;
    video.movie->Seek(0);
    video.base_ms = position;
    video.start_tick = now;
    return position;
  }
  // Without repeat the clock is pinned at the length and rebased, so later calls keep answering
  // the length.
  video.base_ms = length;
  video.start_tick = now;
  return length;
}

void TKestMediaLibrary::Advance(Video& video) {
  // The serial grows only when ShowFrameAt reports a new frame shown.
  if (video.movie->ShowFrameAt(VideoClock(video))) ++video.serial;
}

bool TKestMediaLibrary::VideoPlay(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  if (video->voice) return mixer_.Play(video->voice);
  // A movie already running keeps its clock; starting or resuming restarts start_tick from now
  // with base_ms kept from the pause.
  if (!video->playing || video->paused) {
    video->start_tick = Tick();
    video->playing = true;
    video->paused = false;
  }
  return true;
}

bool TKestMediaLibrary::VideoPause(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  if (video->voice) return mixer_.Pause(video->voice);
  if (video->playing && !video->paused) {
    // The position is frozen into base_ms before paused is set, so the clock stops exactly there.
    video->base_ms = VideoClock(*video);
    video->paused = true;
  }
  return true;
}

bool TKestMediaLibrary::VideoIsEnd(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  // A failed movie counts as ended whatever its clock says.
  if (video->movie->Failed()) return true;
  if (video->voice) return mixer_.Ended(video->voice);
  // A repeating tick-clock movie never ends.
  return !video->repeat && VideoClock(*video) >= video->movie->LengthMs();
}

bool TKestMediaLibrary::VideoIsPlaying(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  if (video->voice) return mixer_.State(video->voice) == VoiceState::kPlaying && !video->movie->Failed();
  // VideoIsEnd reads the clock again, which may rebase it at the end.
  return video->playing && !video->paused && !VideoIsEnd(handle);
}

bool TKestMediaLibrary::VideoIsPaused(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  if (video->voice) return mixer_.State(video->voice) == VoiceState::kPaused;
  return video->paused;
}

std::int32_t TKestMediaLibrary::VideoGetLen(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video ? static_cast<std::int32_t>(video->movie->LengthMs()) : 0;
}

std::int32_t TKestMediaLibrary::VideoGetPosition(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video ? static_cast<std::int32_t>(VideoClock(*video)) : 0;
}

void TKestMediaLibrary::VideoSetPosition(MediaHandle handle, std::int32_t ms) {
  Video* video = FindVideo(handle);
  if (!video) return;
  // Clamped to 0 … length: −20 gives 0, and 5000 on a 3000 ms movie gives 3000.
  ms = std::clamp<std::int32_t>(ms, 0, static_cast<std::int32_t>(video->movie->LengthMs()));
  if (video->voice) {
    mixer_.Seek(video->voice, FramesOfMs(ms));  // seeks the movie through its sound
  } else {
    video->movie->Seek(ms);
    video->base_ms = ms;
    video->start_tick = Tick();
  }
  // Any seek asks for a paint, even when the frame shown stays the same.
  ++video->serial;
}

std::int32_t TKestMediaLibrary::VideoGetVol(MediaHandle handle) {
  Video* video = FindVideo(handle);
  // Level and pan are kept here so they read back for a movie without sound; only a voice applies
  // them.
  return video ? video->level : 0;
}

void TKestMediaLibrary::VideoSetVol(MediaHandle handle, std::int32_t level) {
  Video* video = FindVideo(handle);
  if (!video) return;
  video->level = level;
  if (video->voice) mixer_.SetLevel(video->voice, level);
}

std::int32_t TKestMediaLibrary::VideoGetPan(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video ? video->pan : 0;
}

void TKestMediaLibrary::VideoSetPan(MediaHandle handle, std::int32_t pan) {
  Video* video = FindVideo(handle);
  if (!video) return;
  video->pan = pan;
  if (video->voice) mixer_.SetPan(video->voice, pan);
}

bool TKestMediaLibrary::VideoGetAutoRepeat(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video && video->repeat;
}

void TKestMediaLibrary::VideoSetAutoRepeat(MediaHandle handle, bool repeat) {
  Video* video = FindVideo(handle);
  if (!video) return;
  video->repeat = repeat;
  if (video->voice) mixer_.SetRepeat(video->voice, repeat);
}

void TKestMediaLibrary::VideoSetRect(MediaHandle handle, const VideoRect& source, const VideoRect& dest) {
  if (Video* video = FindVideo(handle)) {
    video->source = source;
    video->dest = dest;
  }
}

bool TKestMediaLibrary::VideoGetVisible(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video && video->visible;
}

void TKestMediaLibrary::VideoSetVisible(MediaHandle handle, bool visible) {
  if (Video* video = FindVideo(handle)) video->visible = visible;
}

std::int32_t TKestMediaLibrary::VideoGetSourceWidth(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video ? video->movie->Width() : 0;
}

std::int32_t TKestMediaLibrary::VideoGetSourceHeight(MediaHandle handle) {
  Video* video = FindVideo(handle);
  return video ? video->movie->Height() : 0;
}

bool TKestMediaLibrary::VideoNeedPaint(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return false;
  // Advancing first makes the answer reflect the frame at the current clock.
  Advance(*video);
  return video->serial != video->painted;
}

const std::vector<std::uint8_t>* TKestMediaLibrary::VideoPicture(MediaHandle handle) {
  Video* video = FindVideo(handle);
  if (!video) return nullptr;
  Advance(*video);
  // Marks the frame read, so VideoNeedPaint answers false until a new frame or a seek.
  video->painted = video->serial;
  return &video->movie->Picture();
}

std::vector<TKestMediaLibrary::OverlayView> TKestMediaLibrary::VisibleOverlays() {
  std::vector<OverlayView> views;
  for (auto& [handle, video] : videos_) {
    // Only visible overlay movies are listed; painted is not updated here, and the serial goes out
    // for the shell to compare.
    if (video->to_surface || !video->visible) continue;
    Advance(*video);
    views.push_back({handle, video->source, video->dest, video->movie->Width(), video->movie->Height(), video->serial,
                     &video->movie->Picture()});
  }
  return views;
}

}  // namespace kest::media
