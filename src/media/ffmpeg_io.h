#pragma once
// FFmpeg reading our streams: a custom I/O context whose reads and seeks go to a TStream, so an
// archive entry or a range of a large file is read in place. Shared by the sound and movie
// decoders.

extern "C" {
#include <libavformat/avformat.h>
}

#include "vfs/stream.h"

namespace kest::media {

// A reading context over `stream` (not owned); none when memory runs out.
AVIOContext* MakeStreamIo(TStream& stream);
// Frees the context and its buffer; a null context is left alone.
void FreeStreamIo(AVIOContext*& io);

}  // namespace kest::media
