/*
 * Builds WAV files in memory: a 44-byte header for uncompressed PCM with one "fmt " and one "data"
 * chunk, then the sample bytes. MakeWav16 turns 16-bit samples into little-endian bytes and hands
 * them to MakeWav, which adds the header and padding.
 */
#include "media/wav_writer.h"

#include <algorithm>

#include "core/byte_writer.h"

namespace kest::media {

Bytes WavHeader(const PcmFormat& format, std::uint64_t data_bytes) {
  // The size is capped so that the RIFF size, 36 + data, still fits in 32 bits.
  const std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes, 0xFFFFFFFFu - 36));
  const std::uint32_t block_align = static_cast<std::uint32_t>(format.channels * format.bits / 8);
  ByteWriter out;
  out.Raw(std::string_view("RIFF"));
  out.U32(36 + data);
  out.Raw(std::string_view("WAVE"));
  out.Raw(std::string_view("fmt "));
  out.U32(16);
  out.U16(1);
  out.U16(static_cast<std::uint16_t>(format.channels));
  out.U32(static_cast<std::uint32_t>(format.rate));
  // The bytes per second are the rate times the frame size. For example, 44100 Hz stereo 16-bit
  // gives 176400.
  out.U32(static_cast<std::uint32_t>(format.rate) * block_align);
  out.U16(static_cast<std::uint16_t>(block_align));
  out.U16(static_cast<std::uint16_t>(format.bits));
  out.Raw(std::string_view("data"));
  out.U32(data);
  return out.Take();
}

Bytes MakeWav(const PcmFormat& format, ByteSpan samples) {
  Bytes file = WavHeader(format, samples.size());
  file.insert(file.end(), samples.begin(), samples.end());
  // The header keeps the unpadded size; only the file gets the extra byte.
  if (samples.size() % 2) file.push_back(0);  // chunks are padded to an even size
  return file;
}

Bytes MakeWav16(int channels, int rate, std::span<const std::int16_t> samples) {
  Bytes bytes;
  bytes.reserve(samples.size() * 2);
  for (const std::int16_t s : samples) {
    // The low byte is written first, for little-endian order.
    bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return MakeWav({channels, rate, 16}, bytes);
}

}  // namespace kest::media
