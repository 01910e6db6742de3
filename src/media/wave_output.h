#pragma once
// The player's own wave output, used for Ogg and WAV when game.ini's "DirectSound" is off. It
// keeps the rules of a block-queued wave device:
//   - blocks of DelayTime × 176,400 ÷ 1,000 bytes (44,100 Hz, 16-bit, stereo), four made when
//     it opens, more when all are in use;
//   - a feeder wakes every DelayTime ÷ 4 ms: it releases the blocks the device finished, then
//     twice, when at most one block is queued and a buffer is active, fills a free block with
//     zeros, mixes every buffer into it and queues it (or gives it back when none contributed),
//     so at most two blocks are ever queued;
//   - mixing a buffer: one block's worth of its decoded sound from its own read position
//     (wrapping to 0 when it repeats), 8-bit samples as (s − 128) × 256, mono on both channels,
//     22,050 Hz frames twice (other rates resampled), then (sample × level) >> 8 when the level
//     is below 255, added with saturation;
//   - a buffer has finished when the output is closed, or it has ended and more than
//     2 × DelayTime + 10 ms passed since its last mix; its played position lags its read
//     position by what the two queued blocks hold.
// The device is one voice of the mixer, and the feeder runs inside the mixer's pull at the
// output times it would wake (every DelayTime ÷ 4 ms of pulled sound), in a window and headless
// alike, so the output is the same in both and repeats exactly.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "media/mixer.h"
#include "media/pcm.h"

namespace kest::media {

class TWaveOutput {
 public:
  using BufferId = std::int32_t;

  // Opens the device: a voice of `mixer`, playing. `delay_ms` is limited to 100..500.
  TWaveOutput(TMixer& mixer, std::int32_t delay_ms);
  ~TWaveOutput();
  TWaveOutput(const TWaveOutput&) = delete;
  TWaveOutput& operator=(const TWaveOutput&) = delete;

  std::int32_t DelayMs() const { return delay_ms_; }
  std::size_t BlockBytes() const { return block_frames_ * 4; }

  BufferId Attach(std::unique_ptr<TDecoder> decoder);
  void Detach(BufferId id);

  // Each does nothing, or answers 0, for a buffer that is not attached.
  void Activate(BufferId id);  // plays, also after a pause
  void Pause(BufferId id);
  bool Finished(BufferId id);
  bool Active(BufferId id);
  bool Paused(BufferId id);
  void Restart(BufferId id);  // the read position back to 0, not ended
  // Level 0..256 (256 leaves samples unchanged).
  void SetLevel(BufferId id, std::int32_t level);
  std::int32_t Level(BufferId id);
  void SetRepeat(BufferId id, bool repeat);
  bool Repeat(BufferId id);
  // Bytes of the decoded sound in its own format.
  std::int64_t PlayedBytes(BufferId id);
  std::int64_t ReadBytes(BufferId id);
  void SetReadBytes(BufferId id, std::int64_t bytes);  // floored to the block alignment
  std::int64_t SizeBytes(BufferId id);
  std::int64_t BytesPerSecond(BufferId id);

  // The feeder's step at output time `now_ms` (the pull calls it; tests may too).
  void Feed(std::uint64_t now_ms);
  std::size_t QueuedBlocks();
  std::size_t BlockCount();
  // The output time: milliseconds of sound the mixer pulled from the device.
  std::uint64_t NowMs();

 private:
  class TDeviceSource;
  struct Buffer {
    std::unique_ptr<TRateConverter> source;
    PcmFormat format;
    std::int64_t size_frames = 0;  // source frames
    std::int64_t read_frames = 0;
    std::int32_t level = 256;
    bool active = false, paused = false, ended = false, repeat = false;
    std::uint64_t last_mix_ms = 0;
  };
  struct Block {
    std::vector<std::int16_t> samples;
    bool queued = false;
  };
  Buffer* Find(BufferId id);
  bool FinishedLocked(const Buffer& buffer, std::uint64_t now) const;
  bool MixInto(Buffer& buffer, std::vector<std::int32_t>& sum, std::uint64_t now);
  std::size_t Pull(std::int16_t* stereo, std::size_t frames);  // the device's side

  TMixer& mixer_;
  VoiceId voice_ = 0;
  std::int32_t delay_ms_;
  std::size_t block_frames_;
  std::mutex lock_;
  std::map<BufferId, Buffer> buffers_;
  BufferId next_id_ = 1;
  std::vector<Block> blocks_;
  std::deque<std::size_t> queue_;     // queued blocks in play order
  std::size_t consumed_ = 0;          // frames of the front block already played
  std::vector<std::size_t> finished_;  // played blocks the feeder has not yet released
  std::uint64_t frames_pulled_ = 0;
  std::uint64_t next_wake_ms_ = 0;
  std::vector<std::int16_t> scratch_;
};

// The level of a volume on the own output: ((max(v, −5000) + 5000) × 256) div 5000.
std::int32_t WaveLevelOfVolume(std::int32_t volume);

}  // namespace kest::media
