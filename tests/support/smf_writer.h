#pragma once
// Standard MIDI files built in code for the tests, the fuzz seeds, the benchmark and the demo:
// tracks of delta-timed events, written big-endian with variable-length deltas.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string_view>

#include "core/byte_reader.h"

namespace kest::test {

class SmfTrack {
 public:
  // A channel message (or any bytes) `delta` ticks after the previous event.
  SmfTrack& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    Delta(delta);
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Bytes as they are, without a delta before them.
  SmfTrack& Raw(std::initializer_list<std::uint8_t> bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  SmfTrack& NoteOn(std::uint32_t delta, int channel, int key, int velocity = 100) {
    return Event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)});
  }
  SmfTrack& NoteOff(std::uint32_t delta, int channel, int key) {
    return Event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
  }
  SmfTrack& Program(std::uint32_t delta, int channel, int program) {
    return Event(delta, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
  }
  SmfTrack& Controller(std::uint32_t delta, int channel, int number, int value) {
    return Event(delta, {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value)});
  }
  // Microseconds per quarter note.
  SmfTrack& Tempo(std::uint32_t delta, std::uint32_t tempo) {
    return Event(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                         static_cast<std::uint8_t>(tempo)});
  }
  SmfTrack& End(std::uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
  void Delta(std::uint32_t delta) {
    std::uint8_t groups[5];
    int count = 0;
    do {
      groups[count++] = static_cast<std::uint8_t>(delta & 0x7F);
      delta >>= 7;
    } while (delta);
    while (count--) body_.push_back(static_cast<std::uint8_t>(groups[count] | (count ? 0x80 : 0)));
  }
  const Bytes& Body() const { return body_; }

 private:
  Bytes body_;
};

class SmfWriter {
 public:
  SmfWriter(int format, int division) : format_(format), division_(division) {}
  SmfTrack& Track() { return tracks_.emplace_back(); }
  // The file; `declared_tracks` < 0 declares as many tracks as there are.
  Bytes Build(int declared_tracks = -1) const {
    Bytes out;
    Tag(out, "MThd");
    Big(out, 6, 4);
    Big(out, static_cast<std::uint32_t>(format_), 2);
    Big(out, static_cast<std::uint32_t>(declared_tracks < 0 ? static_cast<int>(tracks_.size()) : declared_tracks), 2);
    Big(out, static_cast<std::uint32_t>(division_), 2);
    for (const SmfTrack& track : tracks_) {
      Tag(out, "MTrk");
      Big(out, static_cast<std::uint32_t>(track.Body().size()), 4);
      out.insert(out.end(), track.Body().begin(), track.Body().end());
    }
    return out;
  }

  // The file wrapped in a RIFF "RMID" file's "data" chunk.
  static Bytes Rmid(const Bytes& smf) {
    Bytes out;
    Tag(out, "RIFF");
    Little(out, static_cast<std::uint32_t>(12 + smf.size() + (smf.size() & 1)));
    Tag(out, "RMID");
    Tag(out, "data");
    Little(out, static_cast<std::uint32_t>(smf.size()));
    out.insert(out.end(), smf.begin(), smf.end());
    if (smf.size() & 1) out.push_back(0);
    return out;
  }

 private:
  // Byte by byte: GCC 12 at -O3 misreads a range insert from a string literal as an overflow.
  static void Tag(Bytes& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
  }
  static void Big(Bytes& out, std::uint32_t value, int count) {
    while (count--) out.push_back(static_cast<std::uint8_t>(value >> (count * 8)));
  }
  static void Little(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (i * 8)));
  }

  int format_;
  int division_;
  std::deque<SmfTrack> tracks_;  // references to tracks stay valid as more are added
};

}  // namespace kest::test
