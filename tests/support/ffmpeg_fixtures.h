#pragma once
// Sound files made by libavcodec's encoders for the media tests: FLAC and MP3 (through
// libmp3lame) in their own containers, written to memory.

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"

namespace kest::test {

// `container` is the muxer ("flac", "mp3"), `encoder` the codec ("flac", "libmp3lame").
// Throws std::runtime_error when this FFmpeg lacks the encoder.
Bytes EncodeWithFfmpeg(const std::string& container, const std::string& encoder, int channels, int rate,
                       const std::vector<std::int16_t>& samples);

}  // namespace kest::test
