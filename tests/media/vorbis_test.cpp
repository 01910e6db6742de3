/*
 * Tests Ogg Vorbis decoding from in-memory streams built by the sound fixtures. Each decoder goes
 * through MakeRateConverter, which gives 44,100 Hz stereo, and the tests check its length, pitch,
 * peak level and seeking. They also check that bad streams throw FormatError when opened, and that
 * a file cut in half gives what it holds and then 0.
 */
#include "media/vorbis_decoder.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/sound_fixtures.h"

namespace kest::media {
namespace {

std::unique_ptr<TStream> StreamOf(Bytes bytes) { return std::make_unique<TMemoryStream>(std::move(bytes), "bgm.ogg"); }

TEST(Vorbis, DecodesThroughOurStreamsAtItsPitchAndLevel) {
  struct Case {
    int channels, rate;
  };
  // Each tone lasts one second, so the length is 44,100 frames at either source rate and for
  // either channel count.
  for (const Case c : {Case{1, 44100}, Case{2, 44100}, Case{1, 22050}}) {
    const auto tone = test::Sine(c.rate, c.channels, 441, 16000, static_cast<std::size_t>(c.rate));
    auto converter = MakeRateConverter(OpenVorbis(StreamOf(test::EncodeVorbis(c.channels, c.rate, tone))));
    EXPECT_EQ(converter->LengthFrames(), 44100);
    std::vector<std::int16_t> out(2 * 44100);
    ASSERT_EQ(converter->Read(out.data(), 44100), 44100u);
    std::int16_t extra[2];
    // A read after the last frame returns 0.
    EXPECT_EQ(converter->Read(extra, 1), 0u);
    EXPECT_NEAR(test::MeasureHz(out, 2, 0, 44100), 441, 1) << c.channels << " " << c.rate;
    EXPECT_NEAR(test::Peak(out, 2, 1), 16000, 800);
    // A seek to half a second lands where the tone is at that time.
    ASSERT_TRUE(converter->Seek(22050));
    std::vector<std::int16_t> after(2 * 100);
    ASSERT_EQ(converter->Read(after.data(), 100), 100u);
    // The tolerance of 40 allows for lossy decoding, because the samples after a seek are checked
    // against the samples from the first full read.
    for (std::size_t i = 0; i < 100; ++i) EXPECT_NEAR(after[2 * i], out[2 * (22050 + i)], 40);
  }
}

TEST(Vorbis, BadStreamsAreRefusedWhenOpened) {
  const Bytes good = test::EncodeVorbis(1, 44100, test::Sine(44100, 1, 440, 8000, 44100));
  const Bytes cases[] = {
      Bytes{},                                            // empty
      Bytes(good.begin(), good.begin() + 60),             // cut inside the headers
      Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'},  // not Ogg
      Bytes(good.size(), 0x4F),                           // noise
  };
  for (const Bytes& bytes : cases) {
    EXPECT_THROW(OpenVorbis(StreamOf(bytes)), FormatError) << bytes.size();
  }
}

TEST(Vorbis, AStreamCutShortEndsWhereItsDataEnds) {
  // A tone compresses well: 30 seconds make enough pages that half the file holds some.
  const Bytes good = test::EncodeVorbis(1, 44100, test::Sine(44100, 1, 440, 8000, 30 * 44100));
  Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  auto decoder = OpenVorbis(StreamOf(cut));
  std::vector<std::int16_t> out(2 * 30 * 44100);
  const std::size_t got = decoder->Read(out.data(), 30 * 44100);
  // Half of a 30-second file must still give more than 5 seconds of frames and fewer than all 30.
  EXPECT_GT(got, 5u * 44100u);
  EXPECT_LT(got, 30u * 44100u);
  EXPECT_EQ(decoder->Read(out.data(), 10), 0u);
}

}  // namespace
}  // namespace kest::media
