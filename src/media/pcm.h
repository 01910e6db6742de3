#pragma once
// Decoded sound as the mixer takes it: a decoder turns a file into interleaved 16-bit stereo
// frames at the file's own rate, and a rate converter brings them to the output's 44,100 Hz.
// Decoders accept or refuse a file when they are made (FormatError names the file and the
// fault); once made, a read that meets a broken stream ends the sound as at its end.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kest::media {

inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// What a file holds, as its header says.
struct PcmFormat {
  int channels = 0;       // 1 or 2
  int rate = 0;           // frames per second
  int bits = 0;           // 8 or 16 for PCM; 16 once decoded from ADPCM or Vorbis
};

class TDecoder {
 public:
  virtual ~TDecoder() = default;
  virtual PcmFormat Format() const = 0;
  // Frames in the whole sound, at the file's rate.
  virtual std::int64_t LengthFrames() const = 0;
  // Up to `frames` stereo frames (left, right) from the current frame on; fewer only at the end
  // of the sound or at a fault in the stream, after which it answers 0.
  virtual std::size_t Read(std::int16_t* stereo, std::size_t frames) = 0;
  // Moves to a frame, limited to [0, length]. False when the stream cannot move there.
  virtual bool Seek(std::int64_t frame) = 0;
};

// A decoder's frames at 44,100 Hz: passed on at 44,100 Hz, every frame twice at 22,050 Hz,
// and any other rate resampled (libswresample), never played off pitch.
class TRateConverter {
 public:
  virtual ~TRateConverter() = default;
  virtual std::size_t Read(std::int16_t* stereo, std::size_t frames) = 0;
  // Moves to an output frame (44,100 Hz).
  virtual bool Seek(std::int64_t output_frame) = 0;
  virtual std::int64_t LengthFrames() const = 0;  // at 44,100 Hz

  // Back to frame 0 when a repeating voice reached its end (during a pull: a source that
  // decodes ahead may answer at once and move on its worker).
  virtual bool Rewind() { return Seek(0); }
  // True when the last short Read was for want of decoded frames, not the end: the mixer plays
  // the rest as silence (an underrun) and reads on at the next pull.
  virtual bool Starved() const { return false; }
  // The voice repeats: a source that decodes ahead may go on at frame 0 after its end.
  virtual void SetRepeat(bool /*repeat*/) {}
  // Seek may run while another thread reads: the mixer then seeks outside its lock, so a pull
  // never waits on a seek's decoding.
  virtual bool ThreadSafe() const { return false; }
};

std::unique_ptr<TRateConverter> MakeRateConverter(std::unique_ptr<TDecoder> decoder);

// Milliseconds and output frames, rounded down.
inline std::int64_t FramesOfMs(std::int64_t ms, int rate = kOutputRate) { return ms * rate / 1000; }
inline std::int64_t MsOfFrames(std::int64_t frames, int rate = kOutputRate) { return frames * 1000 / rate; }

}  // namespace kest::media
