// The music room's sounds, made in code: the Ogg loop through libvorbisenc (the encoder the
// tests use), the click through the project's RIFF writer.

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "demo_files.h"
#include "media/wav_writer.h"
#include "support/sound_fixtures.h"

namespace kest::demo {

namespace {

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

}  // namespace

void WriteMusicFiles(const std::filesystem::path& folder) {
  // Two seconds of 441 Hz hold 882 whole periods, so the loop is seamless.
  constexpr int kRate = 44100;
  WriteBytes(folder / "loop.ogg", test::EncodeVorbis(2, kRate, test::Sine(kRate, 2, 441, 9000, 2 * kRate)));
  std::vector<std::int16_t> click(2205);
  for (std::size_t i = 0; i < click.size(); ++i) {
    const double fall = 1.0 - static_cast<double>(i) / static_cast<double>(click.size());
    click[i] = static_cast<std::int16_t>(std::lround(9000 * fall * std::sin(2 * M_PI * 1800 * static_cast<double>(i) / 22050)));
  }
  WriteBytes(folder / "click.wav", media::MakeWav16(1, 22050, click));
}

}  // namespace kest::demo
