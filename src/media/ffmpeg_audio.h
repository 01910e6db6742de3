#pragma once
// Compressed sound through FFmpeg (libavformat, libavcodec, libswresample), read through our
// stream with custom I/O: an archive entry is decoded in place, never copied out. The first
// sound stream plays, as 16-bit stereo at its own rate (the rate converter brings it to the
// output's). A stream with no sound, a codec FFmpeg lacks, or no decodable first frame is refused
// when the decoder is made (FormatError); a fault later ends the sound there.

#include <memory>

#include "media/pcm.h"
#include "vfs/stream.h"

namespace kest::media {

std::unique_ptr<TDecoder> OpenFfmpegAudio(std::unique_ptr<TStream> stream);

}  // namespace kest::media
