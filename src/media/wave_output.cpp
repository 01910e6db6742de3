/*
 * Emulates a block-queued wave device on top of the mixer. Attached decoders become buffers, each
 * wrapped in a rate converter, and the device itself is a mixer voice whose Read lands in Pull.
 * Pull first runs Feed for every feeder wake due by the current output time, then copies frames
 * from the front of queue_ and fills any shortfall with zeros. Feed mixes every playing buffer
 * into a free block through MixInto and queues that block. Blocks that Pull has drained wait in
 * finished_ until the next Feed releases them. All buffer and block state is shared under lock_,
 * and the output clock is frames_pulled_, which every pull advances.
 */
#include "media/wave_output.h"

#include <algorithm>
#include <cmath>

namespace kest::media {

namespace {

// A requested delay outside this range is clamped in the constructor, so a block holds 4,410 to
// 22,050 frames.
constexpr std::int32_t kMinDelayMs = 100, kMaxDelayMs = 500;
constexpr std::size_t kInitialBlocks = 4;
// Rounds of mixing per wake; each round adds at most one block.
constexpr int kFeedsPerWake = 2;

// Adds in 32 bits and clamps to the 16-bit range, so 30,000 + 5,000 gives 32,767 instead of
// wrapping around.
std::int16_t SaturatedAdd(std::int16_t a, std::int32_t b) {
  return static_cast<std::int16_t>(std::clamp(static_cast<std::int32_t>(a) + b, -32768, 32767));
}

}  // namespace

// Volumes at or below -5000 give 0, -2500 gives 128, 0 gives 256, and positive volumes go above
// 256; the 64-bit product keeps large volumes from overflowing.
std::int32_t WaveLevelOfVolume(std::int32_t volume) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(std::max(volume, -5000)) + 5000) * 256 / 5000);
}

// The device as the mixer sees it: a voice that never ends and plays the queued blocks.
class TWaveOutput::TDeviceSource final : public TRateConverter {
 public:
  explicit TDeviceSource(TWaveOutput& output) : output_(output) {}
  // Pull pads with silence and always returns the full count, so the mixer never gets a short read
  // from this voice.
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override { return output_.Pull(stereo, frames); }
  // Seeking is accepted and ignored, because the device has no position of its own.
  bool Seek(std::int64_t) override { return true; }
  std::int64_t LengthFrames() const override { return INT64_MAX / 4; }

 private:
  TWaveOutput& output_;
};

TWaveOutput::TWaveOutput(TMixer& mixer, std::int32_t delay_ms)
    : mixer_(mixer),
      delay_ms_(std::clamp(delay_ms, kMinDelayMs, kMaxDelayMs)),
      block_frames_(static_cast<std::size_t>(delay_ms_) * 176400 / 1000 / 4) {
  // The blocks and their sizes are set up before the voice joins the mixer, because Feed and Pull
  // use them from the first pull on.
  blocks_.resize(kInitialBlocks);
  for (Block& block : blocks_) block.samples.assign(block_frames_ * 2, 0);
  voice_ = mixer_.Add(std::make_unique<TDeviceSource>(*this));
  mixer_.Play(voice_);
}

TWaveOutput::~TWaveOutput() {
  // The voice goes first, under the mixer's lock: no pull runs into this object afterwards.
  mixer_.Remove(voice_);
}

// Callers hold lock_. The returned pointer into the map stays valid until that id is erased.
TWaveOutput::Buffer* TWaveOutput::Find(BufferId id) {
  const auto found = buffers_.find(id);
  return found == buffers_.end() ? nullptr : &found->second;
}

// The format and length are read before the decoder moves into its rate converter. Only the id and
// the insert happen under the lock, and ids count up from 1 without reuse.
TWaveOutput::BufferId TWaveOutput::Attach(std::unique_ptr<TDecoder> decoder) {
  Buffer buffer;
  buffer.format = decoder->Format();
  buffer.size_frames = decoder->LengthFrames();
  buffer.source = MakeRateConverter(std::move(decoder));
  std::lock_guard guard(lock_);
  const BufferId id = next_id_++;
  buffers_.emplace(id, std::move(buffer));
  return id;
}

void TWaveOutput::Detach(BufferId id) {
  // Declared before the guard so that it is destroyed after the lock is released; the converter
  // and its decoder are freed outside lock_.
  std::unique_ptr<TRateConverter> freed;
  std::lock_guard guard(lock_);
  if (Buffer* buffer = Find(id)) {
    freed = std::move(buffer->source);
    buffers_.erase(id);
  }
}

void TWaveOutput::Activate(BufferId id) {
  std::lock_guard guard(lock_);
  if (Buffer* buffer = Find(id)) {
    buffer->active = true;
    buffer->paused = false;
  }
}

void TWaveOutput::Pause(BufferId id) {
  std::lock_guard guard(lock_);
  if (Buffer* buffer = Find(id)) buffer->paused = true;
}

bool TWaveOutput::FinishedLocked(const Buffer& buffer, std::uint64_t now) const {
  // With a 200 ms delay and a last mix at 1,000 ms, an ended buffer counts as finished from 1,411
  // ms on.
  return buffer.ended && now > buffer.last_mix_ms + 2 * static_cast<std::uint64_t>(delay_ms_) + 10;
}

std::uint64_t TWaveOutput::NowMs() {
  std::lock_guard guard(lock_);
  // Whole milliseconds of frames_pulled_ at kOutputRate, truncated.
  return frames_pulled_ * 1000 / kOutputRate;
}

bool TWaveOutput::Finished(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer && FinishedLocked(*buffer, frames_pulled_ * 1000 / kOutputRate);
}

bool TWaveOutput::Active(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer && buffer->active;
}

bool TWaveOutput::Paused(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer && buffer->paused;
}

void TWaveOutput::SetLevel(BufferId id, std::int32_t level) {
  std::lock_guard guard(lock_);
  if (Buffer* buffer = Find(id)) buffer->level = level;
}

std::int32_t TWaveOutput::Level(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer ? buffer->level : 0;
}

void TWaveOutput::SetRepeat(BufferId id, bool repeat) {
  std::lock_guard guard(lock_);
  if (Buffer* buffer = Find(id)) buffer->repeat = repeat;
}

bool TWaveOutput::Repeat(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer && buffer->repeat;
}

namespace {
// Bytes per frame: 4 for 16-bit stereo, 1 for 8-bit mono.
std::int64_t AlignOf(const PcmFormat& format) { return format.channels * format.bits / 8; }
// Bytes of t ms in a format: round(bits × channels × rate × t / 8000).
std::int64_t BytesOfMs(const PcmFormat& format, std::int64_t ms) {
  // For 16-bit stereo at 44,100 Hz, 400 ms is 16 × 2 × 44,100 × 400 ÷ 8,000 = 70,560 bytes.
  return std::llround(static_cast<double>(format.bits) * format.channels * format.rate * static_cast<double>(ms) / 8000.0);
}
}  // namespace

std::int64_t TWaveOutput::ReadBytes(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer ? buffer->read_frames * AlignOf(buffer->format) : 0;
}

std::int64_t TWaveOutput::SizeBytes(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer ? buffer->size_frames * AlignOf(buffer->format) : 0;
}

std::int64_t TWaveOutput::BytesPerSecond(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  return buffer ? buffer->format.rate * AlignOf(buffer->format) : 0;
}

std::int64_t TWaveOutput::PlayedBytes(BufferId id) {
  std::lock_guard guard(lock_);
  const Buffer* buffer = Find(id);
  if (!buffer) return 0;
  const std::uint64_t now = frames_pulled_ * 1000 / kOutputRate;
  const std::int64_t read = buffer->read_frames * AlignOf(buffer->format);
  // The time since the buffer's last mix; it is 0 if that mix lies ahead of now.
  const std::int64_t since = static_cast<std::int64_t>(now - std::min(now, buffer->last_mix_ms));
  // Past two delays, no lag is subtracted.
  if (since > 2 * delay_ms_) return read;
  // Otherwise the two-delay lag shrinks as time passes since the last mix. With a 200 ms delay,
  // 16-bit stereo at 44,100 Hz, 100,000 bytes read and 100 ms since: 100,000 − 70,560 + 17,640 =
  // 47,080.
  const std::int64_t played = read - BytesOfMs(buffer->format, 2 * delay_ms_) + BytesOfMs(buffer->format, since);
  // The clamp keeps an early position from going negative and any position from exceeding the
  // size.
  return std::clamp<std::int64_t>(played, 0, buffer->size_frames * AlignOf(buffer->format));
}

void TWaveOutput::SetReadBytes(BufferId id, std::int64_t bytes) {
  std::lock_guard guard(lock_);
  Buffer* buffer = Find(id);
  if (!buffer) return;
  // Floored to whole frames: an odd offset into 16-bit stereo would play noise.
  const std::int64_t frames = std::clamp<std::int64_t>(bytes / AlignOf(buffer->format), 0, buffer->size_frames);
  buffer->read_frames = frames;
  // A seek makes the buffer mixable again even after it has ended.
  buffer->ended = false;
  // The converter counts in output-rate frames, so source frame f maps to f × kOutputRate ÷ rate.
  buffer->source->Seek(frames * kOutputRate / buffer->format.rate);
}

void TWaveOutput::Restart(BufferId id) { SetReadBytes(id, 0); }

bool TWaveOutput::MixInto(Buffer& buffer, std::vector<std::int32_t>& block, std::uint64_t now) {
  // An inactive, paused, ended or empty buffer adds nothing and keeps its last mix time.
  if (buffer.size_frames == 0 || buffer.ended || buffer.paused || !buffer.active) return false;
  // scratch_ only grows; it holds one block of interleaved stereo samples.
  if (scratch_.size() < block_frames_ * 2) scratch_.resize(block_frames_ * 2);
  std::size_t done = 0;
  bool wrapped_empty = false;
  while (done < block_frames_) {
    const std::size_t got = buffer.source->Read(scratch_.data() + 2 * done, block_frames_ - done);
    done += got;
    // got counts output frames. It is scaled back to source frames and capped at the size, so at a
    // source rate half the output rate, 8,820 frames advance the position by 4,410.
    buffer.read_frames = std::min(buffer.size_frames, buffer.read_frames + static_cast<std::int64_t>(got) *
                                                                               buffer.format.rate / kOutputRate);
    if (done == block_frames_) break;
    // A short read ends the block unless the buffer repeats. wrapped_empty records that the read
    // before the last wrap returned nothing; the next shortfall then stops the loop, so a source
    // that yields no frames cannot loop forever.
    if (!buffer.repeat || wrapped_empty) {
      buffer.read_frames = buffer.size_frames;
      break;
    }
    wrapped_empty = got == 0;
    buffer.source->Seek(0);
    buffer.read_frames = 0;
  }
  // A repeating buffer never ends here; a non-repeating one ends once its position reaches the
  // size.
  if (!buffer.repeat && buffer.read_frames >= buffer.size_frames) buffer.ended = true;
  const std::int32_t level = buffer.level;
  for (std::size_t i = 0; i < done * 2; ++i) {
    std::int32_t sample = scratch_[i];
    // Levels of 255 and above leave samples as read. Level 128 halves them, so 1,000 becomes 500.
    if (level < 255) sample = (sample * level) >> 8;
    // block holds 32-bit values, but each addition saturates to 16 bits, so the sum of many
    // buffers stays within int16.
    block[i] = SaturatedAdd(static_cast<std::int16_t>(block[i]), sample);
  }
  // This is recorded even when nothing was read, which starts the finish delay for a buffer that
  // ended in this call.
  buffer.last_mix_ms = now;
  return done > 0;
}

void TWaveOutput::Feed(std::uint64_t now_ms) {
  std::lock_guard guard(lock_);
  // Blocks that Pull drained since the last wake become reusable only here.
  for (const std::size_t released : finished_) blocks_[released].queued = false;
  finished_.clear();
  std::vector<std::int32_t> sum(block_frames_ * 2);
  for (int round = 0; round < kFeedsPerWake; ++round) {
    const bool any_active = std::any_of(buffers_.begin(), buffers_.end(), [](const auto& entry) { return entry.second.active; });
    // Stops once more than one block is queued or no buffer is active.
    if (queue_.size() > 1 || !any_active) return;
    std::size_t free = 0;
    while (free < blocks_.size() && blocks_[free].queued) ++free;
    // When every block is queued, a new one is added, so blocks_ only grows.
    if (free == blocks_.size()) {
      blocks_.emplace_back();
      blocks_.back().samples.assign(block_frames_ * 2, 0);
    }
    std::fill(sum.begin(), sum.end(), 0);
    bool contributed = false;
    // MixInto comes first in the or, so every buffer is mixed even after another one has
    // contributed.
    for (auto& [id, buffer] : buffers_) contributed = MixInto(buffer, sum, now_ms) || contributed;
    if (!contributed) return;  // the block is given back
    Block& block = blocks_[free];
    // The saturated sums already fit in 16 bits.
    for (std::size_t i = 0; i < sum.size(); ++i) block.samples[i] = static_cast<std::int16_t>(sum[i]);
    block.queued = true;
    queue_.push_back(free);
  }
}

std::size_t TWaveOutput::QueuedBlocks() {
  std::lock_guard guard(lock_);
  return queue_.size();
}

std::size_t TWaveOutput::BlockCount() {
  std::lock_guard guard(lock_);
  return blocks_.size();
}

std::size_t TWaveOutput::Pull(std::int16_t* stereo, std::size_t frames) {
  // The feeder's wakes up to this output time come first.
  const std::uint64_t now = frames_pulled_ * 1000 / kOutputRate;
  // Feed takes lock_ itself, so these wakes run before Pull locks it. Wakes start at 0 ms and step
  // by delay ÷ 4, which is 50 ms for a 200 ms delay; one long pull can run several wakes.
  while (next_wake_ms_ <= now) {
    Feed(next_wake_ms_);
    next_wake_ms_ += static_cast<std::uint64_t>(delay_ms_ / 4);
  }
  std::lock_guard guard(lock_);
  std::size_t done = 0;
  while (done < frames && !queue_.empty()) {
    Block& block = blocks_[queue_.front()];
    // Takes what is left of the front block, resuming at consumed_ when an earlier pull stopped in
    // the middle of a block.
    const std::size_t take = std::min(frames - done, block_frames_ - consumed_);
    std::copy_n(block.samples.begin() + static_cast<std::ptrdiff_t>(2 * consumed_), 2 * take, stereo + 2 * done);
    consumed_ += take;
    done += take;
    if (consumed_ == block_frames_) {
      // A drained block stays marked queued in finished_ until Feed frees it.
      finished_.push_back(queue_.front());
      queue_.pop_front();
      consumed_ = 0;
    }
  }
  std::fill(stereo + 2 * done, stereo + 2 * frames, std::int16_t{0});  // an underrun is silence
  // The clock advances by all requested frames, underrun included, so wakes and finish times
  // follow output time even through silence.
  frames_pulled_ += frames;
  return frames;
}

}  // namespace kest::media
