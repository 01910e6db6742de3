#include "media/fp_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <memory>

#include "media/pcm.h"

namespace kest::media {
namespace {

constexpr std::uint16_t kX87RoundingBits = 0x0C00;
constexpr std::uint16_t kX87PrecisionBits = 0x0300;
constexpr std::uint16_t kX87InvalidMask = 0x0001;
constexpr std::uint32_t kMxcsrRoundingBits = 0x6000;
constexpr std::uint32_t kMxcsrFlushToZero = 0x8000;

// What a badly behaved library leaves behind: the changes given, applied to the modes it found.
struct Damage {
  const char* what;
  std::uint16_t x87_clear, x87_set;
  std::uint32_t mxcsr_clear, mxcsr_set;
};

void Apply(const Damage& damage) {
  FpModes modes = ReadFpModes();
  modes.x87 = static_cast<std::uint16_t>((modes.x87 & ~damage.x87_clear) | damage.x87_set);
  modes.mxcsr = (modes.mxcsr & ~damage.mxcsr_clear) | damage.mxcsr_set;
  WriteFpModes(modes);
}

double OneTenth() {  // rounds up to nearest, down towards zero
  volatile double one = 1.0, ten = 10.0;
  return one / ten;
}

const Damage kDamages[] = {
    {"x87 rounding towards zero", kX87RoundingBits, 0x0C00, 0, 0},
    {"x87 single precision", kX87PrecisionBits, 0x0000, 0, 0},
    {"x87 invalid operation unmasked", kX87InvalidMask, 0, 0, 0},
    {"SSE rounding towards zero and flush to zero", 0, 0, kMxcsrRoundingBits, kMxcsrRoundingBits | kMxcsrFlushToZero},
    {"both at once", kX87RoundingBits | kX87PrecisionBits, 0x0400, kMxcsrRoundingBits, 0x2000},
};

TEST(FpGuard, PutsBackWhatADecoderCallChanged) {
  if (!kFpGuardActive) GTEST_SKIP() << "no x87 control word on this processor";
  const FpModes before = ReadFpModes();
  const double one_tenth = OneTenth();
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    {
      TFpGuard guard;
      Apply(damage);
      ASSERT_FALSE(ReadFpModes() == before) << "the fake call changed nothing";
    }
    EXPECT_EQ(ReadFpModes().x87, before.x87);
    EXPECT_EQ(ReadFpModes().mxcsr, before.mxcsr);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(OneTenth(), one_tenth);
  }
  // Without a guard the damage stays: the checks above can fail.
  Apply(kDamages[3]);
  EXPECT_NE(OneTenth(), one_tenth);
  WriteFpModes(before);
}

// A decoder whose every read leaves the SSE rounding towards zero, as a misbehaving library
// would; at 32,000 Hz it is read through the resampler, which calls into libswresample.
class TRoundingDecoder final : public TDecoder {
 public:
  PcmFormat Format() const override { return {2, 32000, 16}; }
  std::int64_t LengthFrames() const override { return 32000; }
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    Apply(kDamages[3]);
    std::fill_n(stereo, frames * 2, std::int16_t{1000});
    return frames;
  }
  bool Seek(std::int64_t) override { return true; }
};

TEST(FpGuard, TheResamplerKeepsTheModesAcrossItsDecoder) {
  if (!kFpGuardActive) GTEST_SKIP() << "no x87 control word on this processor";
  const FpModes before = ReadFpModes();
  const std::unique_ptr<TRateConverter> converter = MakeRateConverter(std::make_unique<TRoundingDecoder>());
  std::int16_t out[2 * 512];
  EXPECT_EQ(converter->Read(out, 512), 512u);
  EXPECT_EQ(ReadFpModes().mxcsr, before.mxcsr);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
}  // namespace kest::media
