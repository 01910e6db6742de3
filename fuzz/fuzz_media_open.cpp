// Feeds FFmpeg arbitrary bytes through our stream I/O as a movie: a refusal must be a
// FormatError when the movie is opened (not a picture stream, larger than 4,096 x 4,096, no
// first picture); an accepted movie shows frames along its length, seeks, and gives its sound,
// and a fault inside it only ends it.

#include "core/errors.h"
#include "fuzz_target.h"
#include "media/movie.h"
#include "support/ffmpeg_fixtures.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using namespace kest;
  std::vector<Bytes> seeds;
  test::MovieSpec asf = test::AsfMovie();
  asf.frames = 6;
  test::MovieSpec mpeg = test::MpegMovie();
  mpeg.frames = 6;
  test::MovieSpec silent = mpeg;
  silent.audio_codec.clear();
  for (const test::MovieSpec& spec : {asf, mpeg, silent}) seeds.push_back(test::EncodeMovie(spec));
  Bytes cut = seeds[0];
  cut.resize(cut.size() * 2 / 3);
  seeds.push_back(cut);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kest;
  try {
    const std::shared_ptr<media::TMovie> movie =
        media::TMovie::Open(std::make_unique<TMemoryStream>(Bytes(data, data + size), "fuzz.mpg"));
    if (movie->Width() > media::kMaxMovieSide || movie->Height() > media::kMaxMovieSide) __builtin_trap();
    const std::int64_t length = std::min<std::int64_t>(movie->LengthMs(), 60000);
    for (std::int64_t t = 0; t <= length; t += std::max<std::int64_t>(length / 8, 1)) {
      movie->ShowFrameAt(t);
      if (movie->Picture().size() != static_cast<std::size_t>(movie->Width()) * movie->Height() * 4) __builtin_trap();
    }
    movie->Seek(length / 2);
    movie->Picture();
    if (std::unique_ptr<media::TDecoder> sound = media::TMovie::SoundDecoder(movie)) {
      std::int16_t frames[2 * 1024];
      std::size_t total = 0;
      while (const std::size_t got = sound->Read(frames, 1024)) {
        total += got;
        if (total > std::size_t{1} << 20) break;
      }
      sound->Seek(0);
      sound->Read(frames, 1024);
    }
  } catch (const FormatError&) {
  }
  return 0;
}
