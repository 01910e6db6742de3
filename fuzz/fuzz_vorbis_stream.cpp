// Feeds libvorbisfile arbitrary bytes through our stream callbacks: a refusal must be a
// FormatError when the decoder is made; an accepted stream decodes, seeks and decodes again, and
// a fault inside it only ends the sound.

#include "core/errors.h"
#include "fuzz_target.h"
#include "media/vorbis_decoder.h"
#include "support/sound_fixtures.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using namespace kest;
  std::vector<Bytes> seeds;
  seeds.push_back(test::EncodeVorbis(1, 22050, test::Sine(22050, 1, 440, 8000, 4410)));
  seeds.push_back(test::EncodeVorbis(2, 44100, test::Sine(44100, 2, 880, 12000, 8820)));
  Bytes cut = seeds.back();
  cut.resize(cut.size() * 2 / 3);
  seeds.push_back(cut);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kest;
  try {
    auto decoder = media::OpenVorbis(std::make_unique<TMemoryStream>(Bytes(data, data + size), "fuzz.ogg"));
    std::int16_t frames[2 * 1024];
    std::size_t total = 0;
    while (const std::size_t got = decoder->Read(frames, 1024)) {
      total += got;
      if (total > std::size_t{1} << 22) break;
    }
    decoder->Seek(decoder->LengthFrames() / 2);
    decoder->Read(frames, 1024);
  } catch (const FormatError&) {
  }
  return 0;
}
