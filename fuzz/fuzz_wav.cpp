// Feeds the WAV reader arbitrary bytes: a refusal must be a FormatError at open; an accepted file
// decodes, seeks and decodes again without a crash, an overflow or a read past its bytes.

#include "core/errors.h"
#include "fuzz_target.h"
#include "core/byte_writer.h"
#include "media/wav_reader.h"
#include "media/wav_writer.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using namespace kest;
  std::vector<Bytes> seeds;
  const std::int16_t samples[] = {0, 1000, -1000, 32767, -32768, 5, 6, 7};
  seeds.push_back(media::MakeWav16(1, 22050, samples));
  seeds.push_back(media::MakeWav16(2, 44100, samples));
  seeds.push_back(media::MakeWav({1, 11025, 8}, Bytes{0, 128, 255, 7}));
  // One IMA and one MS ADPCM block, mono.
  for (const std::uint16_t tag : {0x11, 0x02}) {
    ByteWriter out;
    out.Raw(std::string_view("RIFF"));
    out.U32(44);
    out.Raw(std::string_view("WAVEfmt "));
    out.U32(16);
    out.U16(tag);
    out.U16(1);
    out.U32(22050);
    out.U32(11025);
    out.U16(12);
    out.U16(4);
    out.Raw(std::string_view("data"));
    out.U32(12);
    for (const std::uint8_t b : {0x10, 0x20, 0x03, 0x00, 0x07, 0x0F, 0x80, 0x91, 0x12, 0x34, 0x56, 0x78}) out.U8(b);
    seeds.push_back(out.Take());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kest;
  try {
    auto decoder = media::OpenWav(std::make_unique<TMemoryStream>(Bytes(data, data + size), "fuzz.wav"));
    std::int16_t frames[2 * 512];
    std::size_t total = 0;
    while (const std::size_t got = decoder->Read(frames, 512)) {
      total += got;
      if (total > std::size_t{1} << 22) break;
    }
    decoder->Seek(decoder->LengthFrames() / 3);
    decoder->Read(frames, 512);
    auto converter = media::MakeRateConverter(std::move(decoder));
    converter->Seek(7);
    converter->Read(frames, 300);
  } catch (const FormatError&) {
  }
  return 0;
}
