// Feeds the MIDI file reader arbitrary bytes: a refusal must be a FormatError; an accepted file
// gives events in time order, none after the song's length, channel messages with 7-bit data.

#include <cstdlib>

#include "core/errors.h"
#include "fuzz_target.h"
#include "media/smf.h"
#include "support/smf_writer.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using kest::test::SmfWriter;
  std::vector<kest::Bytes> seeds;
  for (const int format : {0, 1}) {
    SmfWriter writer(format, 96);
    writer.Track().Tempo(0, 500000).Program(0, 0, 40).Controller(10, 0, 7, 90).Tempo(96, 1000000).End();
    if (format == 1) writer.Track().NoteOn(0, 0, 60).Event(96, {62, 80}).NoteOff(96, 0, 60).End(5);
    seeds.push_back(writer.Build());
    if (format == 1) seeds.push_back(SmfWriter::Rmid(writer.Build()));
  }
  SmfWriter smpte(0, (static_cast<std::uint8_t>(-30) << 8) | 80);
  smpte.Track().Event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}).NoteOn(300, 9, 36).End();
  seeds.push_back(smpte.Build());
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kest;
  try {
    const media::SmfSong song = media::ReadSmf(ByteSpan(data, size), "fuzz.mid");
    std::int64_t last = 0;
    for (const media::MidiEvent& event : song.events) {
      if (event.time_us < last || event.status < 0x80 || event.status >= 0xF0 || ((event.data1 | event.data2) & 0x80))
        std::abort();
      last = event.time_us;
    }
    if (song.length_us < last || media::SmfLengthMs(song) < 0) std::abort();
  } catch (const FormatError&) {
  }
  return 0;
}
