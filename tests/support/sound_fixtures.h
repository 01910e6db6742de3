#pragma once
// Sounds built in code for the media tests and the demo: sine tones as 16-bit samples, WAV files
// through the project's RIFF writer, and Ogg Vorbis through libvorbisenc.

#include <cstdint>
#include <vector>

#include "core/byte_reader.h"

namespace kest::test {

// `frames` frames of a sine of `hz` at `amplitude`, interleaved over `channels` (the same
// on each).
std::vector<std::int16_t> Sine(int rate, int channels, double hz, int amplitude, std::size_t frames);

// An Ogg Vorbis file of the interleaved 16-bit samples (quality 0.4).
Bytes EncodeVorbis(int channels, int rate, const std::vector<std::int16_t>& samples);

// The frequency of a mono or one-channel signal, from its rising zero crossings.
double MeasureHz(const std::vector<std::int16_t>& interleaved, int channels, int channel, int rate);
// The largest absolute sample of one channel.
int Peak(const std::vector<std::int16_t>& interleaved, int channels, int channel);

}  // namespace kest::test
