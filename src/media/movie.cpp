#include "media/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/ffmpeg_io.h"
#include "media/fp_guard.h"

namespace kest::media {

namespace {

constexpr int kMaxSoundRate = 384000;
// Packets of one stream held while the other is decoded: a file that interleaves worse than
// this (or has no packets of the other stream at all) drops the oldest.
constexpr std::size_t kMaxQueuedPackets = 4096;
constexpr int kMaxRejectedPackets = 8;
// Pictures the worker decodes ahead at most.
constexpr std::size_t kAheadPictures = 4;

struct PacketQueue {
  std::deque<AVPacket*> packets;
  void Push(AVPacket* packet) {
    if (packets.size() >= kMaxQueuedPackets) {
      av_packet_free(&packets.front());
      packets.pop_front();
    }
    packets.push_back(packet);
  }
  AVPacket* Pop() {
    if (packets.empty()) return nullptr;
    AVPacket* packet = packets.front();
    packets.pop_front();
    return packet;
  }
  void Clear() {
    for (AVPacket*& packet : packets) av_packet_free(&packet);
    packets.clear();
  }
};

// One decoding stream: its codec and the packets waiting for it.
struct Track {
  int index = -1;
  AVCodecContext* codec = nullptr;
  PacketQueue queue;
  bool draining = false;  // the demuxer ended: the codec was told so
  bool ended = false;     // the codec gave its last frame
  int rejected = 0;       // packets the codec refused in a row
};

}  // namespace

struct TMovie::Impl {
  std::unique_ptr<TStream> stream;
  std::string name;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  Track video, audio;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* shown = nullptr;  // the frame on screen
  AVFrame* next = nullptr;   // decoded, not yet due
  AVFrame* scratch = nullptr;
  bool has_shown = false, has_next = false;
  std::int64_t shown_ms = 0, next_ms = 0;
  bool picture_current = false;
  std::vector<std::uint8_t> picture;
  std::int64_t origin = 0;  // the container's start, in AV_TIME_BASE units
  bool demux_ended = false;
  bool failed = false;
  // Sound: decoded 16-bit stereo waiting to be read, and the movie-time frame it starts at.
  std::vector<std::int16_t> sound;
  std::size_t sound_offset = 0;
  std::int64_t sound_position = 0;  // the next frame ReadSound gives, in sound-rate frames
  std::int64_t sound_length = 0;

  ~Impl() {
    TFpGuard fp_guard;
    video.queue.Clear();
    audio.queue.Clear();
    av_frame_free(&shown);
    av_frame_free(&next);
    av_frame_free(&scratch);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video.codec);
    avcodec_free_context(&audio.codec);
    if (format) avformat_close_input(&format);
    FreeStreamIo(io);
  }

  [[noreturn]] void Fail(const std::string& what) const { throw FormatError(name, 0, what); }

  std::int64_t MsOf(std::int64_t pts, const AVStream* stream) const {
    if (pts == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(pts, stream->time_base, AVRational{1, 1000}) - origin / 1000;
  }

  // Reads one packet into the queue of its stream; false at the end of the file or a fault.
  bool Demux() {
    if (demux_ended) return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
      demux_ended = failed = true;
      return false;
    }
    while (true) {
      const int got = av_read_frame(format, packet);
      if (got < 0) {
        av_packet_free(&packet);
        demux_ended = true;
        if (got != AVERROR_EOF) failed = true;
        return false;
      }
      if (packet->stream_index == video.index) {
        video.queue.Push(packet);
        return true;
      }
      if (packet->stream_index == audio.index) {
        audio.queue.Push(packet);
        return true;
      }
      av_packet_unref(packet);
    }
  }

  // The next frame of a track into `frame`; false at its end or a fault.
  bool DecodeInto(Track& track, AVFrame* frame) {
    while (!track.ended) {
      const int received = avcodec_receive_frame(track.codec, frame);
      if (received == 0) return true;
      if (received != AVERROR(EAGAIN)) break;
      if (track.draining) break;
      AVPacket* packet = track.queue.Pop();
      if (!packet && Demux()) continue;
      if (!packet) {
        avcodec_send_packet(track.codec, nullptr);  // the codec gives what it holds, then its end
        track.draining = true;
        continue;
      }
      const int sent = avcodec_send_packet(track.codec, packet);
      av_packet_free(&packet);
      // A packet the decoder rejects is skipped (the first after a seek may be cut); a run of
      // them is damage, and ends the movie.
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        if (++track.rejected < kMaxRejectedPackets) continue;
        failed = true;
        break;
      }
      track.rejected = 0;
    }
    track.ended = true;
    return false;
  }

  bool DecodeVideo(AVFrame* frame, std::int64_t& ms) {
    if (failed || !DecodeInto(video, frame)) return false;
    ms = MsOf(frame->best_effort_timestamp, format->streams[video.index]);
    return true;
  }

  // The sound of the next decoded frame appended to `sound`, placed at its time: a gap before it
  // is silence, a part before the read position (after a seek) is dropped. False at the end.
  bool DecodeSound() {
    while (!failed && DecodeInto(audio, scratch)) {
      const AVStream* stream = format->streams[audio.index];
      const int capacity = std::max(swr_get_out_samples(resampler, scratch->nb_samples), 0);
      std::vector<std::int16_t> converted(static_cast<std::size_t>(capacity) * 2);
      std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(converted.data())};
      const int got = swr_convert(resampler, out, capacity, const_cast<const std::uint8_t**>(scratch->extended_data),
                                  scratch->nb_samples);
      const std::int64_t pts = scratch->best_effort_timestamp;
      av_frame_unref(scratch);
      if (got <= 0) continue;
      converted.resize(static_cast<std::size_t>(got) * 2);
      const std::int64_t end_of_sound = sound_position + static_cast<std::int64_t>(sound.size() / 2 - sound_offset);
      std::int64_t start = end_of_sound;
      if (pts != AV_NOPTS_VALUE)
        start = av_rescale_q(pts, stream->time_base, AVRational{1, audio_rate()}) -
                av_rescale(origin, audio_rate(), AV_TIME_BASE);
      if (start > end_of_sound) sound.insert(sound.end(), static_cast<std::size_t>(start - end_of_sound) * 2, 0);
      std::size_t skip = 0;
      if (start < end_of_sound) skip = static_cast<std::size_t>(std::min<std::int64_t>(end_of_sound - start, got));
      sound.insert(sound.end(), converted.begin() + static_cast<std::ptrdiff_t>(skip) * 2, converted.end());
      if (sound.size() / 2 > sound_offset) return true;
    }
    return false;
  }

  int audio_rate() const { return audio.codec ? audio.codec->sample_rate : 0; }

  // A decoded frame as B, G, R, X rows; black when its size is not the movie's.
  void ToBgrx(const AVFrame* frame, int width, int height, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    if (frame->width != width || frame->height != height) return;
    scaler = sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                  AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) return;
    std::uint8_t* planes[] = {out.data()};
    const int pitches[] = {width * 4};
    sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, pitches);
  }

  // The movie's length in ms: where its last packet of pictures or sound ends, read from the
  // packets after the last key frame (containers that estimate their duration from the bit
  // rate miss by frames), else the container's duration. The demuxer is back at the start after.
  std::int64_t MeasureLength() {
    std::int64_t end = -1;
    const AVStream* v = format->streams[video.index];
    const std::int64_t estimate = format->duration != AV_NOPTS_VALUE && format->duration > 0 ? format->duration : 0;
    const std::int64_t far = av_rescale_q(origin + estimate + 60 * std::int64_t{AV_TIME_BASE}, AV_TIME_BASE_Q, v->time_base);
    if (av_seek_frame(format, video.index, far, AVSEEK_FLAG_BACKWARD) >= 0) {
      AVPacket* packet = av_packet_alloc();
      for (int count = 0; packet && count < 100000 && av_read_frame(format, packet) >= 0; ++count) {
        const int index = packet->stream_index;
        if ((index == video.index || index == audio.index) && packet->pts != AV_NOPTS_VALUE) {
          const AVStream* s = format->streams[index];
          std::int64_t duration = packet->duration;
          if (duration <= 0 && index == video.index && s->avg_frame_rate.num > 0)
            duration = av_rescale_q(1, av_inv_q(s->avg_frame_rate), s->time_base);
          end = std::max(end, MsOf(packet->pts + std::max<std::int64_t>(duration, 0), s));
        }
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
    }
    if (av_seek_frame(format, -1, origin, AVSEEK_FLAG_BACKWARD) < 0) {
      avio_seek(format->pb, 0, SEEK_SET);
      avformat_flush(format);
    }
    if (end > 0) return end;
    const std::int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    return std::max<std::int64_t>((start + estimate - origin) / 1000, 0);
  }
};

// The picture worker's side: the pictures decoded ahead and the one shown. The queue holds
// the pictures after the shown one in order; a seek puts the picture of its time first, marked
// to be shown whatever the clock says (as the seek itself shows it without a worker).
struct TMovie::Ahead {
  struct Picture {
    std::int64_t ms = 0;
    std::vector<std::uint8_t> bgrx;
    bool jump = false;
  };
  bool wait = false;
  std::mutex lock;  // everything below; taken after the movie's lock, never before it
  std::condition_variable wake, ready;
  std::deque<Picture> queue;
  bool ended = false;  // the worker met the last picture (until a seek)
  bool stop = false;
  std::int64_t shown_ms = 0;
  std::vector<std::uint8_t> shown;
  std::thread worker;
  void TakeJump();  // under the lock
};

TMovie::TMovie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TMovie::~TMovie() { StopPictureWorker(); }

void TMovie::StartPictureWorker(bool wait) {
  if (ahead_) return;
  auto ahead = std::make_unique<Ahead>();
  ahead->wait = wait;
  {
    std::lock_guard guard(lock_);
    TFpGuard fp_guard;
    Impl& m = *impl_;
    ahead->shown_ms = m.shown_ms;
    m.ToBgrx(m.shown, width_, height_, ahead->shown);
  }
  ahead_ = std::move(ahead);
  ahead_->worker = std::thread([this] { WorkPictures(); });
}

void TMovie::StopPictureWorker() {
  if (!ahead_ || !ahead_->worker.joinable()) return;
  {
    std::lock_guard guard(ahead_->lock);
    ahead_->stop = true;
  }
  ahead_->wake.notify_all();
  ahead_->ready.notify_all();
  ahead_->worker.join();
}

void TMovie::WorkPictures() {
  Ahead& a = *ahead_;
  while (true) {
    {
      std::unique_lock wait(a.lock);
      a.wake.wait(wait, [&a] { return a.stop || (!a.ended && a.queue.size() < kAheadPictures); });
      if (a.stop) return;
    }
    std::lock_guard guard(lock_);
    TFpGuard fp_guard;
    Impl& m = *impl_;
    Ahead::Picture picture;
    bool got = true;
    if (m.has_next) {  // the picture after a seek's, decoded by the seek
      m.has_next = false;
      picture.ms = m.next_ms;
    } else {
      got = m.DecodeVideo(m.next, picture.ms);
    }
    if (got) m.ToBgrx(m.next, width_, height_, picture.bgrx);
    failed_.store(m.failed);
    std::lock_guard queue(a.lock);
    if (got) a.queue.push_back(std::move(picture));
    else a.ended = true;
    a.ready.notify_all();
  }
}

std::shared_ptr<TMovie> TMovie::Open(std::unique_ptr<TStream> stream) {
  TFpGuard fp_guard;
  av_log_set_level(AV_LOG_QUIET);
  auto impl = std::make_unique<Impl>();
  impl->name = cp932::ToUtf8Lenient(stream->Name());
  impl->stream = std::move(stream);
  Impl& m = *impl;
  if (m.stream->Size() <= 0) m.Fail("the file is empty");
  m.io = MakeStreamIo(*m.stream);
  m.format = avformat_alloc_context();
  if (!m.io || !m.format) m.Fail("out of memory");
  m.format->pb = m.io;
  m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&m.format, nullptr, nullptr, nullptr) < 0) {
    m.format = nullptr;  // freed by the failed open
    m.Fail("not a movie FFmpeg knows");
  }
  if (avformat_find_stream_info(m.format, nullptr) < 0) m.Fail("no stream information");
  const AVCodec* video_codec = nullptr;
  m.video.index = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &video_codec, 0);
  if (m.video.index < 0 || !video_codec) m.Fail(m.video.index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its pictures" : "it has no pictures");
  const AVStream* video = m.format->streams[m.video.index];
  const int width = video->codecpar->width, height = video->codecpar->height;
  if (width <= 0 || height <= 0 || width > kMaxMovieSide || height > kMaxMovieSide)
    m.Fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " (at most 4096 x 4096)");
  m.video.codec = avcodec_alloc_context3(video_codec);
  if (!m.video.codec || avcodec_parameters_to_context(m.video.codec, video->codecpar) < 0 ||
      avcodec_open2(m.video.codec, video_codec, nullptr) < 0)
    m.Fail("the picture decoder does not open");
  // Time 0 is the first picture's: a sound that starts earlier (an encoder's lead-in) is cut.
  if (video->start_time != AV_NOPTS_VALUE) m.origin = av_rescale_q(video->start_time, video->time_base, AV_TIME_BASE_Q);
  else if (m.format->start_time != AV_NOPTS_VALUE) m.origin = m.format->start_time;

  // The sound is optional: a sound stream that cannot be decoded leaves the movie silent.
  const AVCodec* audio_codec = nullptr;
  const int audio_index = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, m.video.index, &audio_codec, 0);
  if (audio_index >= 0 && audio_codec) {
    m.audio.codec = avcodec_alloc_context3(audio_codec);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (m.audio.codec && avcodec_parameters_to_context(m.audio.codec, m.format->streams[audio_index]->codecpar) >= 0 &&
        avcodec_open2(m.audio.codec, audio_codec, nullptr) >= 0 && m.audio.codec->sample_rate > 0 &&
        m.audio.codec->sample_rate <= kMaxSoundRate && m.audio.codec->ch_layout.nb_channels > 0 &&
        swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, m.audio.codec->sample_rate,
                            &m.audio.codec->ch_layout, m.audio.codec->sample_fmt, m.audio.codec->sample_rate, 0,
                            nullptr) >= 0 &&
        swr_init(m.resampler) >= 0) {
      m.audio.index = audio_index;
    } else {
      avcodec_free_context(&m.audio.codec);
      swr_free(&m.resampler);
    }
  }

  const std::int64_t length = m.MeasureLength();
  m.shown = av_frame_alloc();
  m.next = av_frame_alloc();
  m.scratch = av_frame_alloc();
  if (!m.shown || !m.next || !m.scratch) m.Fail("out of memory");
  if (!m.DecodeVideo(m.shown, m.shown_ms)) m.Fail("no picture could be decoded");
  if (m.shown->width != width || m.shown->height != height)
    m.Fail("its pictures change size (" + std::to_string(m.shown->width) + " x " + std::to_string(m.shown->height) + ")");
  m.has_shown = true;
  m.shown_ms = std::max<std::int64_t>(m.shown_ms, 0);

  auto movie = std::shared_ptr<TMovie>(new TMovie(std::move(impl)));
  movie->width_ = width;
  movie->height_ = height;
  movie->length_ms_ = std::min<std::int64_t>(length, INT32_MAX);
  movie->audio_index_ = m.audio.index;
  movie->audio_rate_ = m.audio_rate();
  m.sound_length = movie->audio_rate_ > 0 ? movie->length_ms_ * movie->audio_rate_ / 1000 : 0;
  movie->failed_.store(m.failed);
  return movie;
}

bool TMovie::ShowFrameAt(std::int64_t ms) {
  if (ahead_) {
    Ahead& a = *ahead_;
    std::unique_lock queue(a.lock);
    bool changed = false;
    while (true) {
      if (a.queue.empty()) {
        if (a.wait && !a.ended && !a.stop) {
          a.wake.notify_one();  // it may have stopped at a full queue that this call emptied
          a.ready.wait(queue);
          continue;
        }
        break;
      }
      Ahead::Picture& next = a.queue.front();
      if (!next.jump && next.ms > ms) break;
      changed = changed || !next.jump;
      a.shown = std::move(next.bgrx);
      a.shown_ms = next.ms;
      a.queue.pop_front();
    }
    if (a.queue.size() < kAheadPictures) a.wake.notify_one();
    return changed;
  }
  std::lock_guard guard(lock_);
  TFpGuard fp_guard;
  Impl& m = *impl_;
  bool changed = false;
  while (true) {
    if (!m.has_next) {
      if (!m.DecodeVideo(m.next, m.next_ms)) break;
      m.has_next = true;
    }
    if (m.has_shown && m.next_ms > ms) break;
    std::swap(m.shown, m.next);
    m.shown_ms = m.next_ms;
    m.has_shown = true;
    m.has_next = false;
    m.picture_current = false;
    changed = true;
  }
  failed_.store(m.failed);
  return changed;
}

// With a worker: a seek's picture is the one shown as soon as the seek returned.
void TMovie::Ahead::TakeJump() {
  if (queue.empty() || !queue.front().jump) return;
  shown = std::move(queue.front().bgrx);
  shown_ms = queue.front().ms;
  queue.pop_front();
  wake.notify_one();
}

std::int64_t TMovie::FrameMs() {
  if (ahead_) {
    std::lock_guard queue(ahead_->lock);
    ahead_->TakeJump();
    return ahead_->shown_ms;
  }
  std::lock_guard guard(lock_);
  return impl_->shown_ms;
}

const std::vector<std::uint8_t>& TMovie::Picture() {
  if (ahead_) {  // the picture shown changes only in the calls that show pictures, on this thread
    std::lock_guard queue(ahead_->lock);
    ahead_->TakeJump();
    return ahead_->shown;
  }
  std::lock_guard guard(lock_);
  TFpGuard fp_guard;
  Impl& m = *impl_;
  if (!m.picture_current) m.ToBgrx(m.shown, width_, height_, m.picture);
  m.picture_current = true;
  return m.picture;
}

bool TMovie::Failed() { return failed_.load(); }

void TMovie::Seek(std::int64_t ms) {
  std::lock_guard guard(lock_);
  const bool found = SeekLocked(ms);
  failed_.store(impl_->failed);
  if (!ahead_) return;
  Ahead::Picture picture;
  if (found) {
    TFpGuard fp_guard;
    picture.ms = impl_->shown_ms;
    picture.jump = true;
    impl_->ToBgrx(impl_->shown, width_, height_, picture.bgrx);
  }
  std::lock_guard queue(ahead_->lock);
  ahead_->queue.clear();
  ahead_->ended = false;
  if (found) ahead_->queue.push_back(std::move(picture));
  ahead_->wake.notify_one();
  ahead_->ready.notify_all();
}

bool TMovie::SeekLocked(std::int64_t ms) {
  TFpGuard fp_guard;
  Impl& m = *impl_;
  ms = std::clamp<std::int64_t>(ms, 0, length_ms_);
  const std::int64_t target = m.origin + ms * 1000;
  if (av_seek_frame(m.format, -1, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(m.format, -1, m.origin, AVSEEK_FLAG_BACKWARD) < 0)
    avio_seek(m.format->pb, 0, SEEK_SET);
  for (Track* track : {&m.video, &m.audio}) {
    if (!track->codec) continue;
    avcodec_flush_buffers(track->codec);
    track->queue.Clear();
    track->draining = track->ended = false;
    track->rejected = 0;
  }
  if (m.resampler) swr_init(m.resampler);
  m.demux_ended = false;
  m.has_next = false;
  // The frame of `ms` becomes the one shown (the picture seen before stays until then).
  m.has_shown = false;
  bool found = false;
  while (true) {
    if (!m.DecodeVideo(m.next, m.next_ms)) break;
    if (m.has_shown && m.next_ms > ms) {
      m.has_next = true;
      break;
    }
    std::swap(m.shown, m.next);
    m.shown_ms = m.next_ms;
    m.has_shown = true;
    found = true;
  }
  if (!m.has_shown) m.has_shown = true;  // past the last frame: the old picture stays
  m.picture_current = false;
  m.sound.clear();
  m.sound_offset = 0;
  m.sound_position = audio_rate_ > 0 ? ms * audio_rate_ / 1000 : 0;
  return found;
}

std::size_t TMovie::ReadSound(std::int16_t* stereo, std::size_t frames) {
  std::lock_guard guard(lock_);
  TFpGuard fp_guard;
  Impl& m = *impl_;
  if (m.failed) return 0;
  std::size_t done = 0;
  while (done < frames && m.sound_position < m.sound_length) {
    std::size_t waiting = m.sound.size() / 2 - m.sound_offset;
    if (waiting == 0) {
      m.sound.clear();
      m.sound_offset = 0;
      if (!m.DecodeSound()) {
        if (m.failed) break;
        // After the sound stream: silence up to the movie's length.
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(frames - done), m.sound_length - m.sound_position));
        std::fill_n(stereo + done * 2, count * 2, std::int16_t{0});
        done += count;
        m.sound_position += static_cast<std::int64_t>(count);
        continue;
      }
      waiting = m.sound.size() / 2 - m.sound_offset;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(
        {static_cast<std::int64_t>(frames - done), static_cast<std::int64_t>(waiting), m.sound_length - m.sound_position}));
    std::memcpy(stereo + done * 2, m.sound.data() + m.sound_offset * 2, count * 4);
    m.sound_offset += count;
    done += count;
    m.sound_position += static_cast<std::int64_t>(count);
  }
  failed_.store(m.failed);
  return done;
}

std::int64_t TMovie::SoundLengthFrames() const { return impl_->sound_length; }

namespace {

class TMovieSound final : public TDecoder {
 public:
  explicit TMovieSound(std::shared_ptr<TMovie> movie) : movie_(std::move(movie)) {}
  PcmFormat Format() const override { return {2, movie_->SoundRate(), 16}; }
  std::int64_t LengthFrames() const override { return movie_->SoundLengthFrames(); }
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override { return movie_->ReadSound(stereo, frames); }
  bool Seek(std::int64_t frame) override {
    movie_->Seek(frame * 1000 / movie_->SoundRate());
    return true;
  }

 private:
  std::shared_ptr<TMovie> movie_;
};

}  // namespace

std::unique_ptr<TDecoder> TMovie::SoundDecoder(std::shared_ptr<TMovie> movie) {
  if (!movie || !movie->HasSound()) return nullptr;
  return std::make_unique<TMovieSound>(std::move(movie));
}

}  // namespace kest::media
