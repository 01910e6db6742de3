#pragma once
// WAV files (RIFF "WAVE"): PCM of 8 or 16 bits, MS ADPCM and IMA ADPCM, mono or stereo.
// The header is read and checked when the decoder is made; a file that breaks it is refused
// with FormatError naming the file, the offset and the fault:
//   - no "RIFF"/"WAVE", no "fmt " or no "data" chunk, a chunk other than "data" that runs past
//     the end of the file, a "fmt " chunk shorter than 16 bytes or larger than 4 KiB;
//   - zero or more than two channels, a rate of 0 or above 384,000 Hz, a block alignment that
//     does not fit the format, a format tag other than 1 (PCM), 2 (MS ADPCM), 0x11 (IMA ADPCM).
// A "data" chunk that claims more bytes than the file holds is played to the file's end.

#include <memory>

#include "media/pcm.h"
#include "vfs/stream.h"

namespace kest::media {

std::unique_ptr<TDecoder> OpenWav(std::unique_ptr<TStream> stream);

}  // namespace kest::media
