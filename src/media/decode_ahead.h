#pragma once
// Decoding ahead of the sound output. A voice source that decodes ahead has a worker thread of
// its own that reads the source (decoder and rate converter) in chunks into a bounded queue;
// the mixer's pull only copies from the queue, so the output's callback never waits on a
// decoder or on a movie's lock.
//
// Three modes:
//   - kInline: no thread, the pull decodes what it needs (tests, benchmarks);
//   - kWait: a worker decodes ahead and a pull waits for every frame it needs, so what is
//     pulled is exactly what kInline gives: headless runs (--audio-out, traces, screenshots)
//     repeat byte for byte;
//   - kWindow: a worker decodes ahead and a pull never waits; when the queue is empty the rest
//     of the pull is silence, counted by the mixer as an underrun, and the voice's position does
//     not move on.
//
// Seeking (a script's SetPosition) seeks the source on the caller's thread, after the chunk
// the worker is decoding, and empties the queue. At the end of a voice that repeats, the
// worker goes on at frame 0 at once when the repeat was set before it got there, so a loop
// plays without a gap; otherwise the pull's rewind is handed to the worker and answers at once.
// The worker ends (and is joined) when the source goes.

#include <memory>

#include "media/pcm.h"

namespace kest::media {

enum class DecodeMode { kInline, kWait, kWindow };

// Frames a source decodes ahead at most (about 0.37 s), in chunks of kAheadChunkFrames.
inline constexpr std::size_t kAheadFrames = 16384;
inline constexpr std::size_t kAheadChunkFrames = 2048;

// The source itself in kInline, else the source decoding ahead. `may_wrap` false keeps the
// worker from moving on to frame 0 by itself (a movie's sound: its rewind moves the pictures).
std::unique_ptr<TRateConverter> DecodeAhead(std::unique_ptr<TRateConverter> source, DecodeMode mode,
                                            bool may_wrap = true);

}  // namespace kest::media
