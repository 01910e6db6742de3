#include "support/ffmpeg_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kest::test {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("FFmpeg fixture: ") + what);
}

// A seekable memory file: the FLAC and MP3 muxers go back to their headers at the end to write
// the length.
struct MemoryFile {
  Bytes bytes;
  std::int64_t position = 0;
};

int WritePacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& file = *static_cast<MemoryFile*>(opaque);
  const std::size_t end = static_cast<std::size_t>(file.position) + static_cast<std::size_t>(size);
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(size));
  file.position = static_cast<std::int64_t>(end);
  return size;
}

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
  context->time_base = AVRational{1, rate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(context, codec, nullptr) >= 0, "the encoder does not open");
  AVStream* stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, context);
  stream->time_base = context->time_base;
  MemoryFile file;
  constexpr int kBufferSize = 4096;
  format->pb = avio_alloc_context(static_cast<std::uint8_t*>(av_malloc(kBufferSize)), kBufferSize, 1, &file, nullptr,
                                  WritePacket, SeekFile);
  Check(format->pb, "no memory output");
  Check(avformat_write_header(format, nullptr) >= 0, "the header is not written");

  AVPacket* packet = av_packet_alloc();
  const auto drain = [&] {
    while (avcodec_receive_packet(context, packet) == 0) {
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(format, packet);
    }
  };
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
          case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(frame->data[0])[i * channels + c] = s * 65536; break;
          case AV_SAMPLE_FMT_S32P: reinterpret_cast<std::int32_t*>(frame->data[c])[i] = s * 65536; break;
          case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[c])[i] = s / 32768.0f; break;
          case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[i * channels + c] = s / 32768.0f; break;
          default: Check(false, "an encoder sample format the fixture does not fill");
        }
      }
    Check(avcodec_send_frame(context, frame) >= 0, "a frame is refused");
    av_frame_free(&frame);
    drain();
  }
  avcodec_send_frame(context, nullptr);
  drain();
  av_write_trailer(format);
  avio_flush(format->pb);
  av_freep(&format->pb->buffer);
  avio_context_free(&format->pb);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_free_context(format);
  return file.bytes;
}

}  // namespace kest::test
