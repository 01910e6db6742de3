// Bringing a decoder's frames to the output rate.

#include <algorithm>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "media/fp_guard.h"
#include "media/pcm.h"

namespace kest::media {

namespace {

// Used when the decoder already runs at 44,100 Hz: reads, seeks and the length go straight to the
// decoder.
class TPassThrough final : public TRateConverter {
 public:
  explicit TPassThrough(std::unique_ptr<TDecoder> decoder) : decoder_(std::move(decoder)) {}
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override { return decoder_->Read(stereo, frames); }
  bool Seek(std::int64_t frame) override { return decoder_->Seek(frame); }
  std::int64_t LengthFrames() const override { return decoder_->LengthFrames(); }

 private:
  std::unique_ptr<TDecoder> decoder_;
};

// 22,050 Hz: every frame twice. An odd output position starts on the second copy.
class TDoubler final : public TRateConverter {
 public:
  explicit TDoubler(std::unique_ptr<TDecoder> decoder) : decoder_(std::move(decoder)) {}

  // A pending second copy is emitted first. Each pass then asks the decoder for half the remaining
  // output, rounded up, and at most 1,024 frames. For example, for 5 frames, 3 source frames give
  // 6 copies: 5 are written and the sixth waits in pending_. A short or empty decoder read ends
  // the call.
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    std::size_t done = 0;
    if (frames > 0 && half_pending_) {
      stereo[0] = pending_[0];
      stereo[1] = pending_[1];
      half_pending_ = false;
      done = 1;
    }
    while (done < frames) {
      const std::size_t want = std::min<std::size_t>((frames - done + 1) / 2, buffer_.size() / 2);
      const std::size_t got = decoder_->Read(buffer_.data(), want);
      if (got == 0) break;
      for (std::size_t i = 0; i < got; ++i) {
        for (int copy = 0; copy < 2; ++copy) {
          if (done < frames) {
            stereo[2 * done] = buffer_[2 * i];
            stereo[2 * done + 1] = buffer_[2 * i + 1];
            ++done;
          } else {  // the second copy of the last frame waits for the next read
            pending_[0] = buffer_[2 * i];
            pending_[1] = buffer_[2 * i + 1];
            half_pending_ = true;
          }
        }
      }
      if (got < want) break;
    }
    return done;
  }
  // Output frame f is source frame f / 2. For 7, the decoder goes to 3 and frame 3 is read once
  // and kept as the pending second copy, so the next Read starts at output frame 7. When that read
  // yields nothing, nothing is pending.
  bool Seek(std::int64_t frame) override {
    // A copy left over from the old position must not come out after the seek.
    half_pending_ = false;
    if (!decoder_->Seek(frame / 2)) return false;
    if (frame % 2 != 0) {
      std::int16_t skipped[2];
      if (decoder_->Read(skipped, 1) == 1) {
        pending_[0] = skipped[0];
        pending_[1] = skipped[1];
        half_pending_ = true;
      }
    }
    return true;
  }
  std::int64_t LengthFrames() const override { return decoder_->LengthFrames() * 2; }

 private:
  std::unique_ptr<TDecoder> decoder_;
  std::vector<std::int16_t> buffer_ = std::vector<std::int16_t>(2048);
  std::int16_t pending_[2] = {};
  bool half_pending_ = false;
};

// Any other rate through libswresample. A seek starts a fresh converter at the source frame
// that lies at the wanted time.
class TResampler final : public TRateConverter {
 public:
  explicit TResampler(std::unique_ptr<TDecoder> decoder) : decoder_(std::move(decoder)) {
    rate_ = decoder_->Format().rate;
    TFpGuard fp_guard;
    Start();
  }
  ~TResampler() override {
    TFpGuard fp_guard;
    swr_free(&swr_);
  }

  // Each pass feeds up to 1,024 source frames and converts into the room left. swr_convert may
  // hold input back, so a pass that makes nothing simply reads on. Once the decoder gives 0, the
  // converter is flushed with no input until it makes nothing more, so its delayed tail still
  // comes out.
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    TFpGuard fp_guard;
    std::size_t done = 0;
    while (done < frames) {
      std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(stereo + 2 * done)};
      const int room = static_cast<int>(frames - done);
      int made = 0;
      if (!drained_) {
        const std::size_t want = buffer_.size() / 2;
        const std::size_t got = decoder_->Read(buffer_.data(), want);
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(buffer_.data())};
        if (got == 0) {
          drained_ = true;
          made = swr_convert(swr_, out, room, nullptr, 0);
        } else {
          made = swr_convert(swr_, out, room, in, static_cast<int>(got));
        }
      } else {
        made = swr_convert(swr_, out, room, nullptr, 0);
      }
      // A negative result from libswresample ends the read with the frames already made.
      if (made < 0) break;
      if (made == 0 && drained_) break;
      done += static_cast<std::size_t>(made);
    }
    return done;
  }
  bool Seek(std::int64_t frame) override {
    // This is the wanted time at the source rate, rounded down: for example, output frame 44,100
    // of a 32,000 Hz source is source frame 32,000.
    const std::int64_t source = frame * rate_ / kOutputRate;
    if (!decoder_->Seek(source)) return false;
    TFpGuard fp_guard;
    // A fresh converter drops samples the old one still held from before the seek.
    Start();
    return true;
  }
  std::int64_t LengthFrames() const override { return decoder_->LengthFrames() * kOutputRate / rate_; }

 private:
  // Frees any previous converter and sets up a new one from stereo 16-bit at the source rate to
  // stereo 16-bit at 44,100 Hz. A setup failure throws std::runtime_error.
  void Start() {
    swr_free(&swr_);
    drained_ = false;
    AVChannelLayout stereo_layout = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&swr_, &stereo_layout, AV_SAMPLE_FMT_S16, kOutputRate, &stereo_layout,
                            AV_SAMPLE_FMT_S16, rate_, 0, nullptr) < 0 ||
        swr_init(swr_) < 0)
      throw std::runtime_error("the resampler cannot be set up");
  }

  std::unique_ptr<TDecoder> decoder_;
  SwrContext* swr_ = nullptr;
  int rate_ = kOutputRate;
  bool drained_ = false;
  std::vector<std::int16_t> buffer_ = std::vector<std::int16_t>(2048);
};

}  // namespace

// The converter is chosen by the decoder's rate: 44,100 passes through, 22,050 is doubled, and
// other rates are resampled.
std::unique_ptr<TRateConverter> MakeRateConverter(std::unique_ptr<TDecoder> decoder) {
  const int rate = decoder->Format().rate;
  if (rate == kOutputRate) return std::make_unique<TPassThrough>(std::move(decoder));
  if (rate * 2 == kOutputRate) return std::make_unique<TDoubler>(std::move(decoder));
  return std::make_unique<TResampler>(std::move(decoder));
}

}  // namespace kest::media
