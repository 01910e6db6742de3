#pragma once
// Ogg Vorbis through libvorbisfile, reading our stream through callbacks: an archive entry is
// decoded in place, never copied out. A stream that is not Ogg Vorbis, is empty, is cut short
// before its first page of sound or has more than two channels is refused when the decoder is
// made (FormatError); a fault later in the stream ends the sound there.

#include <memory>

#include "media/pcm.h"
#include "vfs/stream.h"

namespace kest::media {

std::unique_ptr<TDecoder> OpenVorbis(std::unique_ptr<TStream> stream);

}  // namespace kest::media
