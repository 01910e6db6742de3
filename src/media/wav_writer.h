#pragma once
// The project's RIFF writer: a PCM WAV header for a format and a data size, and whole files.
// Used by --audio-out and by the tests' and the demo's sound fixtures.

#include <cstdint>
#include <span>

#include "core/byte_reader.h"
#include "media/pcm.h"

namespace kest::media {

// The 44 bytes before the samples of a PCM file ("RIFF", "WAVE", "fmt " of 16 bytes, "data").
// A data size too large for RIFF is written as the largest the header can hold.
Bytes WavHeader(const PcmFormat& format, std::uint64_t data_bytes);

// A whole PCM file: header and the samples' bytes as given (little-endian 16-bit or 8-bit).
Bytes MakeWav(const PcmFormat& format, ByteSpan samples);
// A 16-bit file from interleaved samples.
Bytes MakeWav16(int channels, int rate, std::span<const std::int16_t> samples);

}  // namespace kest::media
