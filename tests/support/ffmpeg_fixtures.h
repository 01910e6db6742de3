#pragma once
// Sound and movie files made by libavcodec's encoders for the media tests, written to memory:
// FLAC and MP3 (through libmp3lame) in their own containers, Windows-Media sound (wmav2 in ASF),
// and movies (wmv2 + wmav2 in ASF, mpeg1video + mp2 in an MPEG program stream) whose every frame
// is one colour that encodes its number.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"

namespace kest::test {

// `container` is the muxer ("flac", "mp3"), `encoder` the codec ("flac", "libmp3lame").
// Throws std::runtime_error when this FFmpeg lacks the encoder.
Bytes EncodeWithFfmpeg(const std::string& container, const std::string& encoder, int channels, int rate,
                       const std::vector<std::int16_t>& samples);

struct MovieSpec {
  std::string container;    // "asf", "mpeg"
  std::string video_codec;  // "wmv2", "mpeg1video"
  std::string audio_codec;  // "wmav2", "mp2"; empty: no sound
  int width = 64, height = 48;
  int fps = 25;
  int frames = 50;
  int audio_rate = 44100;  // a 1 kHz tone on both channels
  bool textured = false;   // a moving pattern over the colour (for the benchmark: real work)
};
Bytes EncodeMovie(const MovieSpec& spec);

// The colour (R, G, B) of frame n (n < 64), and the frame number of a decoded colour (-1 when
// it is near none).
std::array<std::uint8_t, 3> MovieFrameColour(int n);
int MovieFrameNumber(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The two movie fixtures, 64 x 48, 25 frames a second, 2 s with a tone, and a Windows-Media
// sound (wmav2 in ASF) of the given samples.
MovieSpec AsfMovie();
MovieSpec MpegMovie();
Bytes EncodeWma(int channels, int rate, const std::vector<std::int16_t>& samples);

}  // namespace kest::test
