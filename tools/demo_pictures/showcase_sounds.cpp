// The showcase's sounds, synthesised: "theme.ogg", a gentle loop of twenty seconds (a pad of
// soft chords, a music-box arpeggio and a plucked bass over I-vi-IV-V), encoded with libvorbisenc,
// and "chime.wav", two bell notes for a choice, written with the project's RIFF writer. Notes
// that ring past the loop's end are folded back onto its start, so the loop has no seam.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "demo_files.h"
#include "media/wav_writer.h"
#include "support/sound_fixtures.h"

namespace kest::demo {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

double Hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

// A stereo mix in floating point; samples past the end wrap round to the start.
class Mix {
 public:
  explicit Mix(std::size_t frames) : left_(frames), right_(frames) {}
  std::size_t Frames() const { return left_.size(); }

  // A bell or a pluck: partials (multiple, weight) decaying with `decay` seconds.
  void Note(double start, double hz, double length, double level, double pan, double decay,
            std::initializer_list<std::pair<double, double>> partials) {
    const auto first = static_cast<std::size_t>(start * kRate), count = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double attack = std::min(1.0, t / 0.004), release = std::min(1.0, (length - t) / 0.05);
      double v = 0;
      for (const auto& [multiple, weight] : partials) v += weight * std::sin(kTau * hz * multiple * t) * std::exp(-t * multiple / decay);
      Add(first + i, v * level * attack * release, pan);
    }
  }
  // A soft pad: slightly detuned sines swelling in and out over `length`.
  void Pad(double start, double hz, double length, double level) {
    const auto first = static_cast<std::size_t>(start * kRate), count = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate, swell = std::sin(M_PI * t / length);
      const double v = std::sin(kTau * hz * t) + 0.6 * std::sin(kTau * hz * 1.003 * t) + 0.25 * std::sin(kTau * hz * 2 * t);
      Add(first + i, v * level * swell * swell, 0.5 + 0.3 * std::sin(t * 0.7));
    }
  }
  // Interleaved 16-bit samples, the loudest peak at `peak`.
  std::vector<std::int16_t> Samples(double peak) const {
    double loudest = 1e-9;
    for (std::size_t i = 0; i < Frames(); ++i) loudest = std::max({loudest, std::abs(left_[i]), std::abs(right_[i])});
    std::vector<std::int16_t> out;
    out.reserve(2 * Frames());
    for (std::size_t i = 0; i < Frames(); ++i) {
      out.push_back(static_cast<std::int16_t>(std::lround(left_[i] / loudest * peak)));
      out.push_back(static_cast<std::int16_t>(std::lround(right_[i] / loudest * peak)));
    }
    return out;
  }

 private:
  void Add(std::size_t frame, double v, double pan) {
    frame %= Frames();
    left_[frame] += v * std::sqrt(1 - pan);
    right_[frame] += v * std::sqrt(pan);
  }
  std::vector<double> left_, right_;
};

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

std::vector<std::int16_t> Theme() {
  constexpr double kBeat = 60.0 / 96;  // 96 beats a minute, four to a bar, eight bars
  Mix mix(static_cast<std::size_t>(32 * kBeat * kRate));
  // C, Am, F, G, C, Am, Dm, G: root notes and chord tones (MIDI numbers).
  const int chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                            {60, 64, 67}, {57, 60, 64}, {50, 53, 57}, {55, 59, 62}};
  // The tune over them, one note a beat (0: rest).
  const int tune[32] = {76, 0, 74, 72, 72, 0, 76, 79, 77, 76, 74, 72, 74, 0, 0, 71,
                        72, 74, 76, 79, 81, 0, 79, 76, 77, 0, 74, 72, 74, 0, 71, 0};
  for (int bar = 0; bar < 8; ++bar) {
    const double start = bar * 4 * kBeat;
    for (const int note : chords[bar]) mix.Pad(start, Hz(note), 4 * kBeat + 0.3, 0.05);
    mix.Note(start, Hz(chords[bar][0] - 24), 2 * kBeat, 0.35, 0.5, 0.9, {{1, 1.0}, {2, 0.35}, {3, 0.1}});
    mix.Note(start + 2 * kBeat, Hz(chords[bar][0] - 24), 2 * kBeat, 0.3, 0.5, 0.9, {{1, 1.0}, {2, 0.35}, {3, 0.1}});
    // The music box: the chord broken upwards and back in eighths, an octave up.
    const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int step = 0; step < 8; ++step) {
      const int note = chords[bar][pattern[step]] + 12;
      mix.Note(start + step * kBeat / 2, Hz(note), 1.2, 0.09, step % 2 ? 0.3 : 0.7, 0.5, {{1, 1.0}, {3, 0.12}, {5.4, 0.05}});
    }
    for (int beat = 0; beat < 4; ++beat)
      if (const int note = tune[bar * 4 + beat])
        mix.Note(start + beat * kBeat, Hz(note), 1.8, 0.22, 0.5, 0.8, {{1, 1.0}, {2, 0.2}, {4, 0.06}});
  }
  return mix.Samples(14000);
}

std::vector<std::int16_t> Chime() {
  Mix mix(static_cast<std::size_t>(1.2 * kRate) + 1);
  mix.Note(0.0, Hz(88), 1.0, 0.5, 0.4, 0.5, {{1, 1.0}, {2.76, 0.25}, {5.4, 0.08}});
  mix.Note(0.12, Hz(95), 1.05, 0.5, 0.6, 0.5, {{1, 1.0}, {2.76, 0.25}, {5.4, 0.08}});
  return mix.Samples(12000);
}

}  // namespace

void WriteShowcaseSounds(const std::filesystem::path& folder) {
  WriteBytes(folder / "theme.ogg", test::EncodeVorbis(2, kRate, Theme()));
  WriteBytes(folder / "chime.wav", media::MakeWav16(2, kRate, Chime()));
}

}  // namespace kest::demo
