/*
 * Tests the WAV reader on files built in memory. Through MakeRateConverter, PCM becomes 44,100 Hz
 * stereo 16-bit: 8-bit samples are scaled, other rates are resampled at the same pitch, and a seek
 * lands on the converted frame. WavParts and Build make a valid header that each case breaks in
 * one field, and the resulting errors must name the file and the fault. Further cases cover a data
 * chunk that claims more than the file holds, and a single IMA or Microsoft ADPCM block decoded by
 * hand.
 */
#include "media/wav_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "media/wav_writer.h"
#include "support/sound_fixtures.h"

namespace kest::media {
namespace {

// The default name is the one the header tests expect from FormatError::Source.
std::unique_ptr<TStream> StreamOf(Bytes bytes, std::string name = "se.wav") {
  return std::make_unique<TMemoryStream>(std::move(bytes), std::move(name));
}

// Reads 333 frames at a time and appends 2 * got samples each time, stopping at the first read
// that returns 0.
std::vector<std::int16_t> ReadAll(TRateConverter& converter) {
  std::vector<std::int16_t> out;
  std::int16_t block[2 * 333];
  while (const std::size_t got = converter.Read(block, 333)) out.insert(out.end(), block, block + 2 * got);
  return out;
}

std::vector<std::int16_t> DecodeAll(Bytes file) {
  auto converter = MakeRateConverter(OpenWav(StreamOf(std::move(file))));
  return ReadAll(*converter);
}

TEST(WavReader, PcmBecomes44100Stereo16) {
  // 8-bit mono at 22,050 Hz: (s - 128) * 256 on both channels, each frame twice.
  const Bytes eight = MakeWav({1, 22050, 8}, Bytes{0, 128, 255});
  // Sample 255 gives (255 - 128) * 256 = 32512, and each of the 3 source frames shows up as 2
  // output frames, 12 values in all.
  EXPECT_EQ(DecodeAll(eight),
            (std::vector<std::int16_t>{-32768, -32768, -32768, -32768, 0, 0, 0, 0, 32512, 32512, 32512, 32512}));
  // 16-bit stereo at 44,100 Hz: unchanged.
  const std::vector<std::int16_t> stereo{1, -1, 300, -300, 32767, -32768};
  EXPECT_EQ(DecodeAll(MakeWav16(2, 44100, stereo)), stereo);
}

TEST(WavReader, OtherRatesAreResampledNotPlayedOffPitch) {
  // One second at each rate must convert to 44,100 frames, within 64 frames in the count actually
  // read, and keep the 440 Hz tone within 1 Hz.
  for (const int rate : {11025, 32000, 48000}) {
    const auto tone = test::Sine(rate, 1, 440, 12000, static_cast<std::size_t>(rate));
    auto converter = MakeRateConverter(OpenWav(StreamOf(MakeWav16(1, rate, tone))));
    EXPECT_EQ(converter->LengthFrames(), 44100) << rate;
    const std::vector<std::int16_t> out = ReadAll(*converter);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 44100, 64) << rate;
    EXPECT_NEAR(test::MeasureHz(out, 2, 0, 44100), 440, 1) << rate;
  }
}

TEST(WavReader, SeekingLandsOnTheFrame) {
  std::vector<std::int16_t> counting;
  for (int i = 0; i < 1000; ++i) counting.insert(counting.end(), {static_cast<std::int16_t>(i), 0});
  auto doubled = MakeRateConverter(OpenWav(StreamOf(MakeWav16(2, 22050, counting))));
  // At 22,050 Hz every source frame k becomes output frames 2k and 2k + 1, so frames 302 and 303
  // both come from source frame 151.
  ASSERT_TRUE(doubled->Seek(301));  // the second copy of frame 150
  std::int16_t frames[6];
  ASSERT_EQ(doubled->Read(frames, 3), 3u);
  EXPECT_EQ(frames[0], 150);
  EXPECT_EQ(frames[2], 151);
  EXPECT_EQ(frames[4], 151);
}

// A header around a format chunk and a data chunk, with each part replaceable.
struct WavParts {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::uint16_t tag = 1, channels = 1, block_align = 2, bits = 16;
  std::uint32_t rate = 22050;
  std::uint32_t fmt_size = 16;
  std::uint32_t data_claim = 8;  // bytes the data chunk says it has
  std::size_t data_given = 8;    // bytes actually there
  bool fmt = true;
};

// The RIFF size field is always written as 0, and the byte rate is computed as rate * block_align.
Bytes Build(const WavParts& p) {
  ByteWriter out;
  out.Raw(std::string_view(p.riff));
  out.U32(0);
  out.Raw(std::string_view(p.wave));
  if (p.fmt) {
    out.Raw(std::string_view("fmt "));
    out.U32(p.fmt_size);
    out.U16(p.tag);
    out.U16(p.channels);
    out.U32(p.rate);
    out.U32(p.rate * p.block_align);
    out.U16(p.block_align);
    out.U16(p.bits);
    // The padding after the 16 standard bytes stops at 64 bytes, so an oversized fmt_size claims
    // more bytes than the file holds.
    for (std::uint32_t i = 16; i < p.fmt_size && i < 64; ++i) out.U8(0);
  }
  out.Raw(std::string_view("data"));
  out.U32(p.data_claim);
  // Data byte i has the value i, so little-endian 16-bit samples read 0x0100, 0x0302, and so on.
  for (std::size_t i = 0; i < p.data_given; ++i) out.U8(static_cast<std::uint8_t>(i));
  return out.Take();
}

TEST(WavReader, BadHeadersAreRefusedWithTheFileAndTheFault) {
  struct Case {
    const char* what;
    WavParts parts;
    const char* fault;
  };
  // Each case starts from the valid defaults and changes only what the lambda sets; the
  // three-channel and 24-bit cases also set a block alignment that matches, so the error can only
  // be about the channels or the bits.
  const auto with = [](auto change) {
    WavParts p;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"not RIFF", with([](WavParts& p) { p.riff = "RIFX"; }), "not a RIFF WAVE file"},
      {"not WAVE", with([](WavParts& p) { p.wave = "AVI "; }), "not a RIFF WAVE file"},
      {"no fmt", with([](WavParts& p) { p.fmt = false; }), "before the \"fmt \" chunk"},
      {"short fmt", with([](WavParts& p) { p.fmt_size = 12; }), "\"fmt \" chunk of 12 bytes"},
      {"oversized fmt", with([](WavParts& p) { p.fmt_size = 100000; }), "runs past the end"},
      {"zero channels", with([](WavParts& p) { p.channels = 0; }), "0 channels"},
      {"three channels", with([](WavParts& p) { p.channels = 3; p.block_align = 6; }), "3 channels"},
      {"zero rate", with([](WavParts& p) { p.rate = 0; }), "rate of 0"},
      {"bad align", with([](WavParts& p) { p.block_align = 3; }), "block alignment of 3"},
      {"24 bits", with([](WavParts& p) { p.bits = 24; p.block_align = 3; }), "24-bit PCM"},
      {"float", with([](WavParts& p) { p.tag = 3; }), "format tag 3"},
      {"mp3 tag", with([](WavParts& p) { p.tag = 0x55; }), "format tag 85"},
      {"no data", with([](WavParts& p) { p.data_claim = 0; p.data_given = 0; }), "no \"data\" chunk"},
  };
  for (const Case& c : cases) {
    Bytes file = Build(c.parts);
    if (std::string(c.what) == "no data") file.erase(file.end() - 8, file.end());  // the data chunk's header goes
    try {
      OpenWav(StreamOf(file));
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.Source(), "se.wav") << c.what;
      EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

TEST(WavReader, DataPastTheFilesEndPlaysToTheEnd) {
  WavParts parts;
  parts.data_claim = 1000000;
  parts.data_given = 7;  // three whole frames and a half
  auto decoder = OpenWav(StreamOf(Build(parts)));
  // Seven bytes at 2 bytes a frame give 3 whole frames; the length comes from the bytes present,
  // not from the 1,000,000 claimed, and the odd byte is dropped.
  EXPECT_EQ(decoder->LengthFrames(), 3);
  std::int16_t frames[10];
  EXPECT_EQ(decoder->Read(frames, 5), 3u);
  EXPECT_EQ(frames[0], 0x0100);
  // The third frame's left sample comes from bytes 4 and 5.
  EXPECT_EQ(frames[4], 0x0504);
}

TEST(WavReader, ImaAdpcmBlocks) {
  // One mono block of 8 bytes: header (predictor 1000, index 0), then 4 bytes = 8 samples.
  WavParts parts;
  parts.tag = 0x11;
  parts.bits = 4;
  parts.block_align = 8;
  parts.rate = 44100;
  parts.data_given = 0;
  parts.data_claim = 8;
  Bytes file = Build(parts);
  // The first two bytes give the predictor 0x03E8 little-endian, and the four data bytes are read
  // low nibble first, giving 7, 0, 15, 0, then zeros.
  const Bytes block{0xE8, 0x03, 0, 0, 0x07, 0x0F, 0x00, 0x00};
  file.insert(file.end(), block.begin(), block.end());
  auto decoder = OpenWav(StreamOf(file));
  // One header sample plus 8 nibbles gives 9 frames.
  ASSERT_EQ(decoder->LengthFrames(), 9);
  std::int16_t frames[18];
  ASSERT_EQ(decoder->Read(frames, 9), 9u);
  // 1000; nibble 7 at step 7 adds 0+7+3+1 = 11 and moves the index to 8 (step 16);
  // nibble 0 adds 16 >> 3 = 2 (index 7, step 14); nibble 15 takes 14 ... and so on.
  EXPECT_EQ(frames[0], 1000);
  EXPECT_EQ(frames[2], 1011);
  EXPECT_EQ(frames[4], 1013);
  // Nibble 15 has its sign bit set with magnitude 7: at step 14 that is 14 >> 3 + 14 + 7 + 3 = 25,
  // taken away.
  EXPECT_EQ(frames[6], 1013 - (1 + 14 + 7 + 3));
  EXPECT_EQ(frames[1], frames[0]);  // mono on both channels
}

TEST(WavReader, MsAdpcmBlocks) {
  // One mono block: predictor 0 (256, 0), delta 16, sample1 100, sample2 50, then 1 byte.
  WavParts parts;
  parts.tag = 2;
  parts.bits = 4;
  parts.block_align = 8;
  parts.rate = 44100;
  parts.data_given = 0;
  parts.data_claim = 8;
  Bytes file = Build(parts);
  const Bytes block{0, 16, 0, 100, 0, 50, 0, 0x21};
  file.insert(file.end(), block.begin(), block.end());
  auto decoder = OpenWav(StreamOf(file));
  // The two header samples plus the two nibbles of the one data byte give 4 frames.
  ASSERT_EQ(decoder->LengthFrames(), 4);
  std::int16_t frames[8];
  ASSERT_EQ(decoder->Read(frames, 4), 4u);
  // The second header sample is output before the first, and the data byte 0x21 is read high
  // nibble first: 2, then 1.
  EXPECT_EQ(frames[0], 50);
  EXPECT_EQ(frames[2], 100);
  EXPECT_EQ(frames[4], 100 + 2 * 16);       // (100 * 256) >> 8, plus nibble 2 times delta 16
  EXPECT_EQ(frames[6], 132 + 1 * 16);       // the delta stays 16 (230 * 16 >> 8 = 14, at least 16)
}

}  // namespace
}  // namespace kest::media
