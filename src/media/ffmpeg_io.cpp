/*
 * Connects FFmpeg's custom I/O to a TStream: MakeStreamIo allocates a 32 KiB read buffer and a
 * read-only AVIOContext whose callbacks get the stream as their opaque pointer, and FreeStreamIo
 * releases both. Reads go to TStream::Read; seeks are resolved to an absolute offset and checked
 * against the stream's size.
 */
#include "media/ffmpeg_io.h"

#include <cstdint>
#include <cstdio>

namespace kest::media {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  const std::int64_t got = static_cast<TStream*>(opaque)->Read(buffer, size);
  // A count of zero or less becomes AVERROR_EOF, the end FFmpeg looks for.
  return got <= 0 ? AVERROR_EOF : static_cast<int>(got);
}

// Positions outside the stream are refused rather than clamped: FFmpeg probes past the end.
std::int64_t SeekStream(void* opaque, std::int64_t offset, int whence) {
  auto& stream = *static_cast<TStream*>(opaque);
  const std::int64_t size = stream.Size();
  std::int64_t target = 0;
  // AVSEEK_FORCE is masked off; AVSEEK_SIZE answers the size without moving.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = stream.Position() + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
  }
  if (target < 0 || target > size) return -1;
  return stream.Seek(target, SeekOrigin::Begin);
}

}  // namespace

AVIOContext* MakeStreamIo(TStream& stream) {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return nullptr;
  AVIOContext* io = avio_alloc_context(buffer, kIoBufferSize, 0, &stream, ReadPacket, nullptr, SeekStream);
  if (!io) av_free(buffer);
  return io;
}

void FreeStreamIo(AVIOContext*& io) {
  if (!io) return;
  // The context's buffer pointer is freed, not the one allocated, as FFmpeg may have replaced it
  // while reading.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

}  // namespace kest::media
