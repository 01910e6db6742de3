#pragma once
// A movie file through FFmpeg (libavformat, libavcodec, libswscale, libswresample), read through
// our stream with custom I/O: an archive entry is decoded in place, never copied out.
//
// One demuxer feeds both streams. Packets of the stream not being decoded wait in a queue of
// their own, so the pictures (pulled by the user-interface thread) and the sound (pulled by the
// mixer) may run at different paces. One lock guards the decoders. Without a picture worker the
// pictures are decoded inside the call that needs them; with one (StartPictureWorker) a thread
// decodes them ahead, converted to BGRX, into a queue of a few pictures, and ShowFrameAt takes
// from the queue under a lock of its own, never waiting on a decode unless it is asked to wait
// (a headless run, which then shows exactly what it shows without the worker). The sound is
// decoded ahead by the mixer's voice (decode_ahead.h), so the sound pull never waits on the
// movie's lock either.
//
// Times are milliseconds from the movie's start (the container's start time is taken off). The
// picture at time t is the last frame whose time is at or before t; the first frame shows from 0.
// The sound is 16-bit stereo at the sound stream's rate and lasts exactly as long as the movie:
// gaps are filled with silence and it is padded to the movie's length, so the sound's position
// is the movie's clock.
//
// Refused when opened (FormatError): an empty or unreadable file, no picture stream, a picture
// larger than 4,096 × 4,096 (or empty), a codec FFmpeg lacks, no first picture. A fault later on
// (a read error, data the decoder rejects) ends the movie there, as at its end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/pcm.h"
#include "vfs/stream.h"

namespace kest::media {

inline constexpr int kMaxMovieSide = 4096;

class TMovie {
 public:
  // Throws FormatError when the stream is refused.
  static std::shared_ptr<TMovie> Open(std::unique_ptr<TStream> stream);
  ~TMovie();
  TMovie(const TMovie&) = delete;
  TMovie& operator=(const TMovie&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::int64_t LengthMs() const { return length_ms_; }
  bool HasSound() const { return audio_index_ >= 0; }
  int SoundRate() const { return audio_rate_; }

  // Decodes up to the frame of `ms`; true when the frame shown changed.
  bool ShowFrameAt(std::int64_t ms);
  // The time of the frame shown.
  std::int64_t FrameMs();
  // The frame shown as B, G, R, X rows of Width() pixels, top-down. Converted on first use; the
  // buffer belongs to the movie and changes with the next call.
  const std::vector<std::uint8_t>& Picture();
  // A read or decode fault ended the movie.
  bool Failed();

  // Starts both streams again at `ms` (limited to the length).
  void Seek(std::int64_t ms);

  // The movie's sound (see above): up to `frames` stereo frames; fewer only at the end.
  std::size_t ReadSound(std::int16_t* stereo, std::size_t frames);
  std::int64_t SoundLengthFrames() const;
  // A decoder for the mixer over the movie's sound; none for a movie without sound.
  static std::unique_ptr<TDecoder> SoundDecoder(std::shared_ptr<TMovie> movie);

  // Pictures decoded ahead on a worker (see above); `wait`: ShowFrameAt waits for every picture
  // it needs. Called at most once; the worker ends with StopPictureWorker or the movie.
  void StartPictureWorker(bool wait);
  void StopPictureWorker();

 private:
  struct Impl;
  struct Ahead;
  explicit TMovie(std::unique_ptr<Impl> impl);
  bool SeekLocked(std::int64_t ms);  // true when a picture of `ms` was decoded
  void WorkPictures();

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Ahead> ahead_;
  std::atomic<bool> failed_{false};  // impl_->failed, readable without the lock
  std::mutex lock_;
  int width_ = 0;
  int height_ = 0;
  std::int64_t length_ms_ = 0;
  int audio_index_ = -1;
  int audio_rate_ = 0;
};

}  // namespace kest::media
