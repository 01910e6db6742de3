// The music room's sounds and movie, made in code: the Ogg loop through libvorbisenc (the encoder
// the tests use), the click through the project's RIFF writer, the MIDI tune through the tests'
// SMF writer, the movie through libavcodec's encoders (the tests' movie fixture: every frame one
// colour that encodes its number).

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "demo_files.h"
#include "media/wav_writer.h"
#include "support/ffmpeg_fixtures.h"
#include "support/smf_writer.h"
#include "support/sound_fixtures.h"

namespace kest::demo {

namespace {

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Four bars at 100 bpm: a vibraphone melody over a bass and a soft string chord, in format 1
// (a tempo track and one track per part), a quarter note of 96 ticks.
Bytes MidiTune() {
  constexpr int kQuarter = 96;
  test::SmfWriter writer(1, kQuarter);
  writer.Track().Tempo(0, 600000).End(16 * kQuarter);
  test::SmfTrack& melody = writer.Track();
  melody.Program(0, 0, 11).Controller(0, 0, 7, 110).Controller(0, 0, 10, 80);
  const int notes[] = {72, 76, 79, 76, 74, 77, 81, 77, 71, 74, 79, 74, 72, 76, 79, 84};
  for (const int note : notes) melody.NoteOn(0, 0, note, 96).NoteOff(kQuarter, 0, note);
  melody.End();
  test::SmfTrack& bass = writer.Track();
  bass.Program(0, 1, 32).Controller(0, 1, 7, 100);
  for (const int note : {48, 50, 43, 48}) bass.NoteOn(0, 1, note, 90).NoteOff(4 * kQuarter, 1, note);
  bass.End();
  test::SmfTrack& strings = writer.Track();
  strings.Program(0, 2, 48).Controller(0, 2, 7, 60).Controller(0, 2, 10, 40);
  const int chords[4][3] = {{60, 64, 67}, {62, 65, 69}, {59, 62, 67}, {60, 64, 67}};
  for (const auto& chord : chords) {
    for (const int note : chord) strings.NoteOn(0, 2, note, 70);
    strings.NoteOff(4 * kQuarter, 2, chord[0]).NoteOff(0, 2, chord[1]).NoteOff(0, 2, chord[2]);
  }
  strings.End();
  return writer.Build();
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
  WriteBytes(folder / "tune.mid", MidiTune());
  // Four seconds of MPEG-1 at 160 x 120 without sound: the room's two movies loop it silently.
  test::MovieSpec movie = test::MpegMovie();
  movie.audio_codec.clear();
  movie.width = 160;
  movie.height = 120;
  movie.frames = 100;
  WriteBytes(folder / "room.mpg", test::EncodeMovie(movie));
}

}  // namespace kest::demo
