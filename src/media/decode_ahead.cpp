#include "media/decode_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kest::media {

namespace {

class TDecodeAheadSource final : public TRateConverter {
 public:
  TDecodeAheadSource(std::unique_ptr<TRateConverter> source, bool wait, bool may_wrap)
      : source_(std::move(source)), length_(source_->LengthFrames()), wait_(wait), may_wrap_(may_wrap) {
    worker_ = std::thread([this] { Work(); });
  }

  ~TDecodeAheadSource() override {
    {
      std::lock_guard queue(queue_lock_);
      stop_ = true;
    }
    worker_wake_.notify_all();
    data_ready_.notify_all();
    worker_.join();
  }

  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    std::unique_lock queue(queue_lock_);
    starved_ = false;
    std::size_t done = 0;
    while (done < frames && !at_end_) {
      if (chunks_.empty()) {
        if (wait_ && !stop_) {
          worker_wake_.notify_one();  // it may have stopped at a full queue that this read emptied
          data_ready_.wait(queue, [this] { return stop_ || !chunks_.empty(); });
          continue;
        }
        starved_ = true;
        break;
      }
      Chunk& chunk = chunks_.front();
      const std::size_t count = std::min(frames - done, chunk.Frames() - chunk.offset);
      if (count > 0) std::memcpy(stereo + 2 * done, chunk.samples.data() + 2 * chunk.offset, count * 4);
      chunk.offset += count;
      done += count;
      queued_frames_ -= count;
      if (chunk.offset == chunk.Frames()) {
        if (chunk.end) {
          at_end_ = true;
          wrapped_at_end_ = chunk.wrapped;
          dead_at_end_ = chunk.dead;
        }
        chunks_.pop_front();
      }
    }
    if (queued_frames_ + kAheadChunkFrames <= kAheadFrames) worker_wake_.notify_one();
    return done;
  }

  // The first chunk at the new place is decoded here too, so the pull that follows a seek
  // finds sound.
  bool Seek(std::int64_t frame) override {
    std::lock_guard decode(decode_lock_);  // after the chunk in hand
    const bool moved = source_->Seek(frame);
    after_wrap_ = false;
    std::optional<Chunk> first;
    if (moved) first = DecodeChunk();
    std::lock_guard queue(queue_lock_);
    Flush();
    if (first) Push(std::move(*first));
    worker_wake_.notify_one();
    return moved;
  }

  bool Rewind() override {
    std::lock_guard queue(queue_lock_);
    if (at_end_ && wrapped_at_end_) {  // the worker went on at 0: what is queued follows
      at_end_ = false;
      return true;
    }
    if (dead_at_end_) return false;
    Flush();
    pending_seek_ = 0;
    worker_wake_.notify_one();
    return true;
  }

  std::int64_t LengthFrames() const override { return length_; }
  bool Starved() const override {
    std::lock_guard queue(queue_lock_);
    return starved_;
  }
  void SetRepeat(bool repeat) override { repeat_.store(repeat); }
  bool ThreadSafe() const override { return true; }

 private:
  struct Chunk {
    std::vector<std::int16_t> samples;
    std::size_t offset = 0;  // frames read
    bool end = false;        // the source ended after these frames
    bool wrapped = false;    // ... and the worker went on at frame 0
    bool dead = false;       // ... and it cannot move back (a seek failed)
    std::size_t Frames() const { return samples.size() / 2; }
  };

  // Under the queue lock: drops what was decoded for the old position.
  void Flush() {
    chunks_.clear();
    queued_frames_ = 0;
    at_end_ = wrapped_at_end_ = dead_at_end_ = false;
    source_ended_ = false;
    starved_ = false;
    pending_seek_.reset();
    ++epoch_;
  }

  // Under decode_lock_: the next chunk of the source; at its end the source goes on at 0 when
  // the voice repeats.
  Chunk DecodeChunk() {
    Chunk chunk;
    chunk.samples.resize(kAheadChunkFrames * 2);
    const std::size_t got = source_->Read(chunk.samples.data(), kAheadChunkFrames);
    chunk.samples.resize(got * 2);
    if (got < kAheadChunkFrames) {
      chunk.end = true;
      if (may_wrap_ && repeat_.load() && length_ > 0 && !(after_wrap_ && got == 0)) {
        chunk.wrapped = source_->Seek(0);
        chunk.dead = !chunk.wrapped;
      }
    }
    after_wrap_ = chunk.wrapped;
    return chunk;
  }

  // Under the queue lock.
  void Push(Chunk chunk) {
    if (chunk.end && !chunk.wrapped) source_ended_ = true;
    queued_frames_ += chunk.Frames();
    chunks_.push_back(std::move(chunk));
    data_ready_.notify_all();
  }

  // The worker's chunk for the work taken at `epoch`; none when a seek came before the source
  // was free (it has moved the source: the rewind taken is void).
  std::optional<Chunk> DecodeFor(std::uint64_t epoch, std::optional<std::int64_t> seek) {
    std::lock_guard decode(decode_lock_);
    {
      std::lock_guard check(queue_lock_);
      if (epoch != epoch_) return std::nullopt;
    }
    if (seek) {
      after_wrap_ = false;
      if (!source_->Seek(*seek)) {
        Chunk dead;
        dead.end = dead.dead = true;
        return dead;
      }
    }
    return DecodeChunk();
  }

  void Work() {
    std::unique_lock queue(queue_lock_);
    while (true) {
      worker_wake_.wait(queue, [this] {
        return stop_ || pending_seek_.has_value() || (!source_ended_ && queued_frames_ + kAheadChunkFrames <= kAheadFrames);
      });
      if (stop_) return;
      const std::uint64_t epoch = epoch_;
      const std::optional<std::int64_t> seek = std::exchange(pending_seek_, std::nullopt);
      queue.unlock();
      std::optional<Chunk> chunk = DecodeFor(epoch, seek);
      queue.lock();
      if (!chunk || epoch != epoch_) continue;  // a seek came meanwhile: of the old position
      Push(std::move(*chunk));
    }
  }

  std::unique_ptr<TRateConverter> source_;  // read by the worker and Seek under decode_lock_
  bool after_wrap_ = false;  // under decode_lock_: the last chunk wrapped (an empty one next: dry)
  const std::int64_t length_;
  const bool wait_;
  const bool may_wrap_;
  std::atomic<bool> repeat_{false};

  std::mutex decode_lock_;
  mutable std::mutex queue_lock_;  // everything below
  std::condition_variable worker_wake_;
  std::condition_variable data_ready_;
  std::deque<Chunk> chunks_;
  std::size_t queued_frames_ = 0;
  std::uint64_t epoch_ = 0;  // counts flushes
  std::optional<std::int64_t> pending_seek_;
  bool source_ended_ = false;  // the worker met the end and did not go on
  bool at_end_ = false;        // the reader met the end: reads give nothing until a seek
  bool wrapped_at_end_ = false;
  bool dead_at_end_ = false;
  bool starved_ = false;
  bool stop_ = false;
  std::thread worker_;  // last: started when everything above exists
};

}  // namespace

std::unique_ptr<TRateConverter> DecodeAhead(std::unique_ptr<TRateConverter> source, DecodeMode mode, bool may_wrap) {
  if (mode == DecodeMode::kInline) return source;
  return std::make_unique<TDecodeAheadSource>(std::move(source), mode == DecodeMode::kWait, may_wrap);
}

}  // namespace kest::media
