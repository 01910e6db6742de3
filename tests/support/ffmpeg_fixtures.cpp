/*
 * Encodes sound and movies into in-memory byte files with FFmpeg, for tests that need real encoded
 * input. Each encoder opens a container whose output goes through WritePacket and SeekFile into a
 * MemoryFile, writes the header, sends frames, flushes each encoder with a null frame, writes the
 * trailer and returns the collected bytes. EncodeWithFfmpeg fills frames from caller-supplied
 * interleaved 16-bit samples. EncodeMovie paints each picture in a flat colour from
 * MovieFrameColour, which MovieFrameNumber turns back into the frame number, and may add a stereo
 * 1 kHz tone sent ahead of each picture. Every failed step throws through Check.
 */
#include "support/ffmpeg_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace kest::test {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("FFmpeg fixture: ") + what);
}

// A seekable memory file: the FLAC and MP3 muxers go back to their headers at the end to write
// the length.
struct MemoryFile {
  // Written bytes; the file grows as writes pass its end.
  Bytes bytes;
  // Next write offset; a seek may leave it before the end, and later writes then overwrite in
  // place.
  std::int64_t position = 0;
};

// Writes at the current position and grows the buffer when needed, so the trailer's rewrite of a
// header after a seek back replaces bytes instead of appending. Example: position 10 and 4 bytes
// in a 12-byte file resize it to 14 and leave position 14.
int WritePacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& file = *static_cast<MemoryFile*>(opaque);
  const std::size_t end = static_cast<std::size_t>(file.position) + static_cast<std::size_t>(size);
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(size));
  file.position = static_cast<std::int64_t>(end);
  return size;
}

// AVSEEK_FORCE is masked off so a forced seek is handled like a plain one; AVSEEK_SIZE reports the
// length without moving, and any other whence fails with -1.
std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(opaque);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return static_cast<std::int64_t>(file.bytes.size());
    case SEEK_SET: file.position = offset; break;
    case SEEK_CUR: file.position += offset; break;
    case SEEK_END: file.position = static_cast<std::int64_t>(file.bytes.size()) + offset; break;
    default: return -1;
  }
  return file.position;
}

}  // namespace

// `samples` are interleaved by channel, so one sample frame holds `channels` values; samples past
// the last whole sample frame are not encoded.
Bytes EncodeWithFfmpeg(const std::string& container, const std::string& encoder, int channels, int rate,
                       const std::vector<std::int16_t>& samples) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  Check(codec, "no such encoder");
  AVFormatContext* format = nullptr;
  Check(avformat_alloc_output_context2(&format, nullptr, container.c_str(), nullptr) >= 0, "no such container");
  AVCodecContext* context = avcodec_alloc_context3(codec);
  av_channel_layout_default(&context->ch_layout, channels);
  context->sample_rate = rate;
  // The first format the encoder takes among interleaved and planar 16-bit and planar float.
  context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  context->bit_rate = 128000;
  // With a time base of one sample, a frame's pts is the index of its first sample (see the pts
  // set below).
  context->time_base = AVRational{1, rate};
  // The global-header flag must be set before avcodec_open2 so the encoder puts its setup in
  // extradata, which the stream parameters then copy.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(context, codec, nullptr) >= 0, "the encoder does not open");
  AVStream* stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, context);
  stream->time_base = context->time_base;
  MemoryFile file;
  constexpr int kBufferSize = 4096;
  // Write-only context (flag 1, no read callback) over a 4096-byte buffer from av_malloc; the
  // buffer is freed through pb before the context itself.
  format->pb = avio_alloc_context(static_cast<std::uint8_t*>(av_malloc(kBufferSize)), kBufferSize, 1, &file, nullptr,
                                  WritePacket, SeekFile);
  Check(format->pb, "no memory output");
  Check(avformat_write_header(format, nullptr) >= 0, "the header is not written");

  AVPacket* packet = av_packet_alloc();
  // Takes every packet the encoder has ready and rescales its times from the sample time base to
  // the stream's, which the muxer may have changed while writing the header.
  const auto drain = [&] {
    while (avcodec_receive_packet(context, packet) == 0) {
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(format, packet);
    }
  };
  // A frame_size of 0 means the encoder takes frames of any length, and 1024 is used. Example:
  // 2500 sample frames at 1024 go as 1024, 1024 and 452.
  const int frame_size = context->frame_size > 0 ? context->frame_size : 1024;
  const std::size_t total = samples.size() / static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at < total; at += static_cast<std::size_t>(frame_size)) {
    const int count = static_cast<int>(std::min<std::size_t>(frame_size, total - at));
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = count;
    frame->format = context->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    frame->sample_rate = rate;
    frame->pts = static_cast<std::int64_t>(at);
    Check(av_frame_get_buffer(frame, 0) >= 0, "no frame buffer");
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) {
        const std::int16_t s = samples[(at + static_cast<std::size_t>(i)) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        switch (context->sample_fmt) {
          case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(frame->data[0])[i * channels + c] = s; break;
          case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(frame->data[c])[i] = s; break;
          // 32-bit formats shift the sample into the top 16 bits, so 16384 becomes 1073741824.
          case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(frame->data[0])[i * channels + c] = s * 65536; break;
          case AV_SAMPLE_FMT_S32P: reinterpret_cast<std::int32_t*>(frame->data[c])[i] = s * 65536; break;
          // Float formats scale to -1..1: -32768 gives -1.0 and 16384 gives 0.5.
          case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[c])[i] = s / 32768.0f; break;
          case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[i * channels + c] = s / 32768.0f; break;
          default: Check(false, "an encoder sample format the fixture does not fill");
        }
      }
    Check(avcodec_send_frame(context, frame) >= 0, "a frame is refused");
    av_frame_free(&frame);
    drain();
  }
  // The null frame asks the encoder for the packets it still holds back; the drain after it writes
  // them.
  avcodec_send_frame(context, nullptr);
  drain();
  // The trailer may seek back through SeekFile to fill in lengths in the header.
  av_write_trailer(format);
  avio_flush(format->pb);
  av_freep(&format->pb->buffer);
  avio_context_free(&format->pb);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_free_context(format);
  return file.bytes;
}

namespace {

// Each colour channel has 8 levels, 40, 65, and so on up to 215, so 64 frames can be told apart.
constexpr int kColourSteps = 8;
constexpr int kColourBase = 40;
constexpr int kColourStep = 25;

// One stream of a movie being written: its encoder and the stream in the container.
struct Encoding {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
};

Encoding OpenEncoder(AVFormatContext* format, const std::string& name, const std::function<void(AVCodecContext*)>& setup) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  Check(codec, "no such encoder");
  Encoding encoding;
  encoding.codec = avcodec_alloc_context3(codec);
  setup(encoding.codec);
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoding.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(encoding.codec, codec, nullptr) >= 0, "the encoder does not open");
  encoding.stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(encoding.stream->codecpar, encoding.codec);
  encoding.stream->time_base = encoding.codec->time_base;
  return encoding;
}

void Drain(AVFormatContext* format, Encoding& encoding, AVPacket* packet) {
  while (avcodec_receive_packet(encoding.codec, packet) == 0) {
    av_packet_rescale_ts(packet, encoding.codec->time_base, encoding.stream->time_base);
    packet->stream_index = encoding.stream->index;
    av_interleaved_write_frame(format, packet);
  }
}

}  // namespace

// Red carries n mod 8 and green (n / 8) mod 8, with blue fixed at 90. Example: n = 19 gives red
// 115 and green 90.
std::array<std::uint8_t, 3> MovieFrameColour(int n) {
  return {static_cast<std::uint8_t>(kColourBase + kColourStep * (n % kColourSteps)),
          static_cast<std::uint8_t>(kColourBase + kColourStep * (n / kColourSteps % kColourSteps)), 90};
}

// Reverses MovieFrameColour and allows each channel to differ from its level by up to 8
// (kColourStep / 3), leaving room for lossy coding. Example: red 118 rounds to level 3 and green
// 90 to level 2, which gives frame 19; blue more than 8 from 90, or a level outside 0..7, gives
// -1.
int MovieFrameNumber(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto step = [](int value) {
    const int k = static_cast<int>(std::lround((value - kColourBase) / static_cast<double>(kColourStep)));
    return std::abs(value - (kColourBase + kColourStep * k)) <= kColourStep / 3 && k >= 0 && k < kColourSteps ? k : -1;
  };
  const int low = step(r), high = step(g);
  if (low < 0 || high < 0 || std::abs(b - 90) > kColourStep / 3) return -1;
  return low + kColourSteps * high;
}

Bytes EncodeMovie(const MovieSpec& spec) {
  // The program-stream muxer's notes (advice about disc players, buffer underflows of a fixed
  // rate it does not need to keep) would fill the output; the files are sound.
  av_log_set_level(AV_LOG_FATAL);
  AVFormatContext* format = nullptr;
  Check(avformat_alloc_output_context2(&format, nullptr, spec.container.c_str(), nullptr) >= 0, "no such container");
  Encoding video = OpenEncoder(format, spec.video_codec, [&](AVCodecContext* c) {
    c->width = spec.width;
    c->height = spec.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, spec.fps};
    c->framerate = AVRational{spec.fps, 1};
    // With no B-frames the video packets come out in picture order; a keyframe falls at least
    // every 10 pictures.
    c->gop_size = 10;
    c->max_b_frames = 0;
    // About 8 bits per pixel per second of video.
    c->bit_rate = static_cast<std::int64_t>(spec.width) * spec.height * 8;
  });
  Encoding audio;
  if (!spec.audio_codec.empty()) {
    audio = OpenEncoder(format, spec.audio_codec, [&](AVCodecContext* c) {
      av_channel_layout_default(&c->ch_layout, 2);
      c->sample_rate = spec.audio_rate;
      // Takes the first sample format the encoder lists, and only the formats filled in the switch
      // below are handled.
      c->sample_fmt = c->codec->sample_fmts ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      c->bit_rate = 128000;
      c->time_base = AVRational{1, spec.audio_rate};
    });
  }
  MemoryFile file;
  constexpr int kBufferSize = 4096;
  format->pb = avio_alloc_context(static_cast<std::uint8_t*>(av_malloc(kBufferSize)), kBufferSize, 1, &file, nullptr,
                                  WritePacket, SeekFile);
  Check(format->pb, "no memory output");
  Check(avformat_write_header(format, nullptr) >= 0, "the header is not written");

  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                                      AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  Check(scaler, "no colour conversion");
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(spec.width) * spec.height * 3);
  // Sound length matches the pictures: 30 frames at 25 fps and 44100 Hz give 52920 samples.
  const std::int64_t total_samples = static_cast<std::int64_t>(spec.frames) * spec.audio_rate / spec.fps;
  std::int64_t samples_done = 0;
  const int audio_frame = audio.codec && audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
  // Sends sound in encoder frames until `until` or the end of the sound, so the muxer gets sound
  // and pictures in time order.
  const auto send_audio_until = [&](std::int64_t until) {
    while (audio.codec && samples_done < std::min(until, total_samples)) {
      const int count = static_cast<int>(std::min<std::int64_t>(audio_frame, total_samples - samples_done));
      AVFrame* frame = av_frame_alloc();
      // An encoder with a fixed frame size always gets a whole frame, and the silence below fills
      // the part after `count` in the last one.
      frame->nb_samples = audio.codec->frame_size > 0 ? audio_frame : count;
      frame->format = audio.codec->sample_fmt;
      av_channel_layout_copy(&frame->ch_layout, &audio.codec->ch_layout);
      frame->sample_rate = spec.audio_rate;
      frame->pts = samples_done;
      Check(av_frame_get_buffer(frame, 0) >= 0, "no frame buffer");
      av_samples_set_silence(frame->data, 0, frame->nb_samples, 2, audio.codec->sample_fmt);
      for (int i = 0; i < count; ++i) {
        // A 1 kHz sine at amplitude 8000, the same on both channels.
        const double s = 8000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(samples_done + i) / spec.audio_rate);
        for (int c = 0; c < 2; ++c) {
          switch (audio.codec->sample_fmt) {
            case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(frame->data[0])[i * 2 + c] = static_cast<std::int16_t>(s); break;
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(frame->data[c])[i] = static_cast<std::int16_t>(s); break;
            case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(s / 32768.0); break;
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[i * 2 + c] = static_cast<float>(s / 32768.0); break;
            default: Check(false, "an encoder sample format the fixture does not fill");
          }
        }
      }
      Check(avcodec_send_frame(audio.codec, frame) >= 0, "a sound frame is refused");
      av_frame_free(&frame);
      samples_done += count;
      Drain(format, audio, packet);
    }
  };
  for (int n = 0; n < spec.frames; ++n) {
    // Before picture n, sound runs up to the end time of that picture, (n + 1) * rate / fps
    // samples.
    send_audio_until(static_cast<std::int64_t>(n + 1) * spec.audio_rate / spec.fps);
    const std::array<std::uint8_t, 3> colour = MovieFrameColour(n);
    for (int y = 0; y < spec.height; ++y)
      for (int x = 0; x < spec.width; ++x) {
        std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * spec.width + x) * 3;
        // The texture adds -16..15 and moves with each frame; clamping keeps each channel within
        // 0..255.
        const int pattern = spec.textured ? ((x * 7 + y * 3 + n * 11) & 31) - 16 : 0;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(colour[c] + pattern, 0, 255));
      }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = spec.width;
    frame->height = spec.height;
    frame->pts = n;
    Check(av_frame_get_buffer(frame, 0) >= 0, "no frame buffer");
    const std::uint8_t* planes[] = {rgb.data()};
    const int pitches[] = {spec.width * 3};
    // Converts the RGB picture to YUV420P at the same size.
    sws_scale(scaler, planes, pitches, 0, spec.height, frame->data, frame->linesize);
    Check(avcodec_send_frame(video.codec, frame) >= 0, "a picture is refused");
    av_frame_free(&frame);
    Drain(format, video, packet);
  }
  // Sends the sound left over once rounding in the per-frame targets has run out.
  send_audio_until(total_samples);
  // Flushes video, then sound if there is any; the address of `audio` is always in the list, so
  // the null check skips a movie without sound.
  for (Encoding* encoding : {&video, &audio}) {
    if (!encoding->codec) continue;
    avcodec_send_frame(encoding->codec, nullptr);
    Drain(format, *encoding, packet);
  }
  av_write_trailer(format);
  avio_flush(format->pb);
  av_freep(&format->pb->buffer);
  avio_context_free(&format->pb);
  sws_freeContext(scaler);
  av_packet_free(&packet);
  avcodec_free_context(&video.codec);
  avcodec_free_context(&audio.codec);
  avformat_free_context(format);
  return file.bytes;
}

// The other fields keep MovieSpec's defaults.
MovieSpec AsfMovie() { return {.container = "asf", .video_codec = "wmv2", .audio_codec = "wmav2"}; }
MovieSpec MpegMovie() { return {.container = "mpeg", .video_codec = "mpeg1video", .audio_codec = "mp2"}; }

// Encodes the samples as WMA version 2 in an ASF container.
Bytes EncodeWma(int channels, int rate, const std::vector<std::int16_t>& samples) {
  return EncodeWithFfmpeg("asf", "wmav2", channels, rate, samples);
}

}  // namespace kest::test
