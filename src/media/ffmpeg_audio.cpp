/*
 * Decodes the best sound stream of a container into interleaved 16-bit stereo at the stream's own
 * rate, reading through a custom I/O context over the owned TStream. The constructor opens the
 * container, codec and a resampler, then decodes once, so a file with no decodable frame is
 * refused at once. Read copies out of pending_, which holds one converted frame, and calls Decode
 * for the next when it is used up; Decode pulls packets, feeds the decoder and hands each received
 * frame to Convert. Seek moves the demuxer to a key point, resets decoder and resampler, then
 * decodes forward to the target. Each public entry holds a TFpGuard around its FFmpeg calls.
 */
#include "media/ffmpeg_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/ffmpeg_io.h"
#include "media/fp_guard.h"

namespace kest::media {

namespace {

// The highest sample rate the constructor accepts; a decoder reporting more, or zero or less, is
// refused with FormatError.
constexpr int kMaxRate = 384000;

class TFfmpegAudioDecoder final : public TDecoder {
 public:
  explicit TFfmpegAudioDecoder(std::unique_ptr<TStream> stream) : stream_(std::move(stream)) {
    // Held across the whole set-up: when Fail throws, unwinding still runs the guard and puts the
    // modes back.
    TFpGuard fp_guard;
    name_ = cp932::ToUtf8Lenient(stream_->Name());
    io_ = MakeStreamIo(*stream_);
    if (!io_) Fail("out of memory");
    format_ = avformat_alloc_context();
    if (!format_) Fail("out of memory");
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) {
      format_ = nullptr;  // freed by the failed open
      Fail("not a sound file FFmpeg knows");
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) Fail("no stream information");
    const AVCodec* codec = nullptr;
    // Takes the audio stream FFmpeg rates best together with its decoder; a negative index means
    // there is none.
    stream_index_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_index_ < 0 || !codec) Fail("no sound stream FFmpeg can decode");
    AVStream* audio = format_->streams[stream_index_];
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, audio->codecpar) < 0) Fail("the decoder cannot be set up");
    if (avcodec_open2(codec_, codec, nullptr) < 0) Fail("the decoder does not open");
    rate_ = codec_->sample_rate;
    if (rate_ <= 0 || rate_ > kMaxRate) Fail("a rate of " + std::to_string(rate_) + " Hz");
    if (codec_->ch_layout.nb_channels <= 0) Fail("no channels");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Input and output rates are the same, so the resampler only changes the channel layout and
    // the sample format to signed 16-bit interleaved stereo.
    if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, rate_, &codec_->ch_layout, codec_->sample_fmt, rate_, 0,
                            nullptr) < 0 ||
        swr_init(resampler_) < 0)
      Fail("the sample conversion cannot be set up");
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) Fail("out of memory");
    // The length: the stream's duration, else the container's.
    if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0)
      length_ = av_rescale_q(audio->duration, audio->time_base, AVRational{1, rate_});
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
      length_ = av_rescale(format_->duration, rate_, AV_TIME_BASE);
    // Besides refusing a file whose sound cannot be decoded, this fills pending_ for the first
    // Read and sets position_ from that frame's timestamp; length_ stays 0 when neither duration
    // was known.
    if (!Decode()) Fail("no sound could be decoded");
  }

  ~TFfmpegAudioDecoder() override {
    TFpGuard fp_guard;
    Free();
  }

  // Always two channels of 16 bits, whatever the file holds, because the resampler was set up for
  // that.
  PcmFormat Format() const override { return {2, rate_, 16}; }
  std::int64_t LengthFrames() const override { return length_; }

  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    TFpGuard fp_guard;
    std::size_t done = 0;
    while (done < frames) {
      // pending_offset_ counts the frames of pending_ already handed out; once all are used Decode
      // refills it, and its false (end or fault) ends the read short. Example: 1152 frames
      // pending, 1000 used, 300 asked: 152 come from this frame and 148 from the next.
      if (pending_offset_ >= pending_.size() / 2 && !Decode()) break;
      const std::size_t count = std::min(frames - done, pending_.size() / 2 - pending_offset_);
      std::memcpy(stereo + done * 2, pending_.data() + pending_offset_ * 2, count * 4);
      pending_offset_ += count;
      done += count;
      position_ += static_cast<std::int64_t>(count);
    }
    return done;
  }

  // Seeks to a key point before the frame, then decodes up to it.
  bool Seek(std::int64_t frame) override {
    TFpGuard fp_guard;
    // Clamped to [0, length_] when the length is known, else only kept from going below 0.
    frame = length_ > 0 ? std::clamp<std::int64_t>(frame, 0, length_) : std::max<std::int64_t>(frame, 0);
    AVStream* audio = format_->streams[stream_index_];
    // Frames to the stream's time base: frame 44100 at 44100 Hz with a time base of 1/1000 gives
    // 1000.
    const std::int64_t target = av_rescale_q(frame, AVRational{1, rate_}, audio->time_base);
    // The backward flag lands on a key point at or before the target; failing that, the start is
    // tried with any frame allowed, and only when both fail does Seek return false, before
    // anything was reset.
    if (av_seek_frame(format_, stream_index_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_, stream_index_, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
      return false;
    // Drops what the decoder and resampler still hold for the old place, so none of it reaches
    // pending_.
    avcodec_flush_buffers(codec_);
    swr_init(resampler_);
    ended_ = false;
    draining_ = false;
    pending_.clear();
    pending_offset_ = 0;
    position_known_ = false;  // taken from the next decoded frame's time
    while (true) {
      // When the stream ends before the target, the position is set to the target and Seek still
      // reports success; later Reads give nothing.
      if (!Decode()) {
        position_ = frame;
        return true;
      }
      const std::int64_t end = position_ + static_cast<std::int64_t>(pending_.size() / 2);
      // Example: target 10000, a frame starting at 9216 with 1152 frames ends at 10368, so 784
      // frames are skipped in it and position_ becomes 10000. A key point after the target gives
      // offset 0 and keeps the frame's own time.
      if (end > frame) {
        pending_offset_ = static_cast<std::size_t>(std::max<std::int64_t>(frame - position_, 0));
        position_ = std::max(position_, frame);
        return true;
      }
      // A frame ending at or before the target is skipped whole; position_ grows by its length
      // because position_known_ is now set.
      position_ = end;
      pending_offset_ = pending_.size() / 2;
    }
  }

 private:
  // The destructor does not run when the constructor throws, so Fail frees what was made before
  // throwing.
  [[noreturn]] void Fail(const std::string& what) {
    Free();
    throw FormatError(name_, 0, what);
  }

  // Frees in reverse order of set-up; the null checks let it run after a set-up that stopped
  // partway.
  void Free() {
    if (frame_) av_frame_free(&frame_);
    if (packet_) av_packet_free(&packet_);
    if (resampler_) swr_free(&resampler_);
    if (codec_) avcodec_free_context(&codec_);
    if (format_) avformat_close_input(&format_);
    FreeStreamIo(io_);
  }

  // The next decoded frame into pending_; false at the end or at a fault.
  bool Decode() {
    while (!ended_) {
      // Receiving comes first, so frames the decoder still holds are taken before another packet
      // is read; EAGAIN means it needs input.
      const int received = avcodec_receive_frame(codec_, frame_);
      if (received == 0) {
        if (Convert()) return true;
        // A frame that converts to no samples is skipped and the next one received.
        continue;
      }
      // Any result but EAGAIN ends the stream, and so does EAGAIN once draining, as no more
      // packets can come.
      if (received != AVERROR(EAGAIN) || draining_) break;
      // End of file and a read error are treated alike: the decoder is drained.
      if (av_read_frame(format_, packet_) < 0) {
        avcodec_send_packet(codec_, nullptr);  // the decoder gives what it holds, then its end
        draining_ = true;
        continue;
      }
      if (packet_->stream_index == stream_index_) avcodec_send_packet(codec_, packet_);
      // Releases the packet's data so the same packet can take the next read.
      av_packet_unref(packet_);
    }
    // ended_ stays set until Seek clears it, so later Reads stop at once; the emptied pending_
    // leaves no frames to copy.
    ended_ = true;
    pending_.clear();
    pending_offset_ = 0;
    return false;
  }

  // The received frame as 16-bit stereo in pending_; false when it held no frames.
  bool Convert() {
    // Only the first frame after opening or a seek sets the position; a frame without a timestamp
    // counts as 0. Example: pts 2000 in a time base of 1/1000 at 44100 Hz gives 88200.
    if (!position_known_) {
      position_known_ = true;
      const AVStream* audio = format_->streams[stream_index_];
      position_ = frame_->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(frame_->pts, audio->time_base, AVRational{1, rate_});
    }
    // swr_get_out_samples bounds the output for this input plus what the resampler holds; a
    // negative answer is taken as 0.
    const int capacity = std::max(swr_get_out_samples(resampler_, frame_->nb_samples), 0);
    pending_.resize(static_cast<std::size_t>(capacity) * 2);
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(pending_.data())};
    const int got = swr_convert(resampler_, out, capacity, const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
    av_frame_unref(frame_);
    // Shrunk to what was actually produced, with pending_offset_ reset so Read starts at its first
    // frame.
    pending_.resize(static_cast<std::size_t>(std::max(got, 0)) * 2);
    pending_offset_ = 0;
    return got > 0;
  }

  // Owns the stream io_ reads from; Free runs in the destructor's body, before any member goes.
  std::unique_ptr<TStream> stream_;
  std::string name_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_index_ = -1;
  int rate_ = 0;
  std::int64_t length_ = 0;
  // The frame number of pending_'s frame at pending_offset_, the next one Read hands out.
  std::int64_t position_ = 0;
  bool position_known_ = false;
  std::vector<std::int16_t> pending_;
  std::size_t pending_offset_ = 0;
  bool ended_ = false;
  // Set once the demuxer had no more packets and the decoder was told so with a null packet.
  bool draining_ = false;
};

}  // namespace

std::unique_ptr<TDecoder> OpenFfmpegAudio(std::unique_ptr<TStream> stream) {
  // FFmpeg's notes about the streams it reads would go to the terminal; refusals reach the
  // player as errors.
  {
    TFpGuard fp_guard;
    // The log level is process-wide, so it is set again on each open.
    av_log_set_level(AV_LOG_QUIET);
  }
  return std::make_unique<TFfmpegAudioDecoder>(std::move(stream));
}

}  // namespace kest::media
