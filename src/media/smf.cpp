/*
 * Turns a Standard MIDI File of format 0 or 1, bare or inside a RIFF "RMID" wrapper, into one
 * time-ordered list of channel messages timed in microseconds, plus the song's length. A bounded
 * cursor reads the header, then the chunks; ReadTrack appends each track's channel messages and
 * tempo changes to lists shared by all tracks. Both lists are then stably sorted by tick, and one
 * walk in tick order turns ticks into microseconds through the tempo map. A malformed file is
 * refused with FormatError naming the source and the byte position.
 */
#include "media/smf.h"

#include <algorithm>
#include <climits>

#include "core/errors.h"

namespace kest::media {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 bpm

// Reads big-endian numbers and variable-length quantities; any read past `end` refuses the file.
class SmfCursor {
 public:
  // Reads stay within [position, end), and end may stop short of the data, so a track's cursor
  // cannot read past its chunk. source_ is held by reference: the caller's string must outlive the
  // cursor.
  SmfCursor(ByteSpan bytes, std::size_t position, std::size_t end, const std::string& source)
      : bytes_(bytes), position_(position), end_(end), source_(source) {}

  [[noreturn]] void Fail(const std::string& what) const { throw FormatError(source_, position_, what); }
  bool AtEnd() const { return position_ >= end_; }
  std::size_t Position() const { return position_; }
  std::size_t Left() const { return end_ - position_; }
  // Every read passes through Need, which keeps position_ at or below end_, so Left never wraps.
  void Need(std::size_t count, const char* what) const {
    if (Left() < count) Fail(std::string(what) + " runs past the end of the file");
  }
  std::uint8_t U8() {
    Need(1, "an event");
    return bytes_[position_++];
  }
  std::uint32_t Big(int count, const char* what) {
    Need(static_cast<std::size_t>(count), what);
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes_[position_++];
    return value;
  }
  // At most four bytes of seven bits each.
  std::uint32_t Variable() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t byte = U8();
      // Seven bits per byte, with the high bit set while more bytes follow: 0x81 0x00 gives 1,
      // then (1 << 7) | 0 = 128.
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) return value;
    }
    Fail("a variable-length number over four bytes");
  }
  void Skip(std::size_t count, const char* what) {
    Need(count, what);
    position_ += count;
  }
  bool Tag(const char* tag) const {
    return Left() >= 4 && std::equal(tag, tag + 4, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
  }

 private:
  ByteSpan bytes_;
  std::size_t position_;
  std::size_t end_;
  const std::string& source_;
};

// A channel message with its absolute tick in its track; order counts across all tracks.
struct TickEvent {
  std::uint64_t tick;
  std::uint32_t order;  // file order, to keep equal ticks stable
  MidiEvent event;
};

struct TempoChange {
  std::uint64_t tick;
  std::uint32_t order;
  std::uint32_t tempo;
};

// Reads one "MTrk" body into its channel messages, tempo changes and end tick.
std::uint64_t ReadTrack(SmfCursor& track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos,
                        std::uint32_t& order) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!track.AtEnd()) {
    tick += track.Variable();
    const std::uint8_t first = track.U8();
    const bool running_status = first < 0x80;  // the byte is the message's first data byte
    // A data byte may reuse the last channel status only when one is set; a system exclusive
    // message clears it.
    if (running_status && !running) track.Fail("a data byte with no running status");
    const std::uint8_t status = running_status ? running : first;
    if (status == 0xFF) {
      const std::uint8_t type = track.U8();
      const std::uint32_t length = track.Variable();
      // The end-of-track event gives the track's end tick, and whatever follows it in the chunk is
      // ignored.
      if (type == 0x2F) return tick;  // end of track
      // A tempo is three big-endian bytes of microseconds per quarter. Other meta events, and
      // tempo events of another length, are skipped, and none of them change running status.
      if (type == 0x51 && length == 3) {
        const std::uint32_t tempo = track.Big(3, "a tempo");
        if (tempo == 0) track.Fail("a tempo of 0");
        tempos.push_back({tick, order++, tempo});
      } else {
        track.Skip(length, "a meta event");
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      track.Skip(track.Variable(), "a system exclusive message");
      running = 0;
      continue;
    }
    // The remaining system statuses (F1 to F6 and F8 to FE) are refused.
    if (status >= 0xF0) track.Fail("a system message in a file");
    running = status;
    MidiEvent event{0, status, 0, 0};
    event.data1 = running_status ? first : track.U8();
    const std::uint8_t kind = status & 0xF0;
    // Program change (C0) and channel pressure (D0) carry one data byte; the other channel
    // messages carry two.
    if (kind != 0xC0 && kind != 0xD0) event.data2 = track.U8();
    if ((event.data1 | event.data2) & 0x80) track.Fail("a data byte above 127");
    events.push_back({tick, order++, event});
  }
  // A track without an end-of-track event ends at the tick of its last event.
  return tick;
}

}  // namespace

SmfSong ReadSmf(ByteSpan bytes, const std::string& source) {
  std::size_t start = 0;
  std::size_t end = bytes.size();
  // RIFF "RMID": the song is the "data" chunk.
  if (bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
      std::equal(bytes.begin() + 8, bytes.begin() + 12, "RMID")) {
    // Walks the RIFF chunks that follow the 12-byte RIFF header until it meets "data".
    SmfCursor riff(bytes, 12, bytes.size(), source);
    for (;;) {
      if (riff.Left() < 8) riff.Fail("an RMID file without a \"data\" chunk");
      const bool is_data = riff.Tag("data");
      riff.Skip(4, "a chunk");
      const std::uint32_t size = riff.Big(4, "a chunk size");
      // RIFF sizes are little-endian and Big reads big-endian, so the bytes are swapped: 10 00 00
      // 00 reads as 0x10000000 and becomes 16.
      const std::uint32_t length = (size >> 24) | ((size >> 8) & 0xFF00) | ((size << 8) & 0xFF0000) | (size << 24);
      if (is_data) {
        start = riff.Position();
        // A data chunk longer than the file is cut to the bytes present.
        end = start + std::min<std::size_t>(length, riff.Left());
        break;
      }
      // Chunks are padded to an even length. The skip is cut to what is left, so a file without
      // "data" is refused at the Left() < 8 check.
      riff.Skip(std::min<std::size_t>(length + (length & 1), riff.Left()), "a chunk");
    }
  }
  SmfCursor header(bytes, start, end, source);
  if (!header.Tag("MThd")) header.Fail("not a MIDI file (no \"MThd\")");
  header.Skip(4, "the header");
  const std::uint32_t header_length = header.Big(4, "the header");
  if (header_length < 6) header.Fail("a header under 6 bytes");
  const std::size_t header_start = header.Position();
  SmfSong song;
  song.format = static_cast<int>(header.Big(2, "the header"));
  song.tracks = static_cast<int>(header.Big(2, "the header"));
  const std::uint32_t division = header.Big(2, "the header");
  if (song.format > 1) header.Fail("format " + std::to_string(song.format) + " (formats 0 and 1 play)");
  if (song.format == 0 && song.tracks != 1) header.Fail("format 0 with " + std::to_string(song.tracks) + " tracks");
  // Metrical timing needs a nonzero ticks-per-quarter; SMPTE timing (the high bit) also needs
  // nonzero ticks per frame in the low byte.
  if ((division & 0x7FFF) == 0 || (division & 0x8000 && (division & 0xFF) == 0)) header.Fail("a division of 0");
  // A header longer than 6 bytes is accepted, and its extra bytes are skipped.
  header.Skip(header_start + header_length - header.Position(), "the header");

  std::vector<TickEvent> events;
  std::vector<TempoChange> tempos;
  std::uint32_t order = 0;
  std::uint64_t end_tick = 0;
  int found = 0;
  SmfCursor chunks = header;
  // Chunks other than "MTrk" are skipped and not counted. Reading stops once the header's track
  // count is reached, and a count of 0 gives an empty song.
  while (found < song.tracks) {
    if (chunks.Left() < 8) chunks.Fail("track " + std::to_string(found + 1) + " of " + std::to_string(song.tracks) + " is missing");
    const bool is_track = chunks.Tag("MTrk");
    chunks.Skip(4, "a chunk");
    const std::uint32_t length = chunks.Big(4, "a chunk");
    if (length > chunks.Left()) chunks.Fail("a chunk of " + std::to_string(length) + " bytes runs past the end of the file");
    if (is_track) {
      SmfCursor track(bytes, chunks.Position(), chunks.Position() + length, source);
      end_tick = std::max(end_tick, ReadTrack(track, events, tempos, order));
      ++found;
    }
    chunks.Skip(length, "a chunk");
  }

  // Events were appended track by track, so at equal ticks a stable sort keeps each track's own
  // order and puts earlier tracks first.
  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

  // Ticks to microseconds. With SMPTE timing (the high bit) a tick is a fixed part of a second.
  const bool smpte = division & 0x8000;
  // The high byte is the negative frame rate. For example 0xE7 gives 256 − 231 = 25 fps; with 40
  // ticks per frame in the low byte that is 1,000 ticks per second, and the tempo of 1,000,000 µs
  // per second makes each tick 1,000 µs.
  const std::uint64_t frames_per_second = smpte ? static_cast<std::uint64_t>(256 - ((division >> 8) & 0xFF)) : 0;
  const std::uint64_t ticks_per_unit = smpte ? frames_per_second * (division & 0xFF) : division;
  std::size_t next_tempo = 0;
  std::uint64_t tempo = smpte ? 1000000 : kDefaultTempo;  // microseconds per quarter (or per second)
  std::uint64_t base_tick = 0;
  long double base_us = 0;
  // Folds in every tempo change at or before the tick. next_tempo only moves forward, so ticks
  // must come in nondecreasing order; the sorted events and the final length call keep that order.
  // For example, at 480 ticks per quarter and the default tempo, tick 960 is 960 × 500,000 / 480 =
  // 1,000,000 µs. Under SMPTE timing, tempo changes are not applied.
  const auto time_of = [&](std::uint64_t tick) {
    while (!smpte && next_tempo < tempos.size() && tempos[next_tempo].tick <= tick) {
      base_us += static_cast<long double>(tempos[next_tempo].tick - base_tick) * tempo / ticks_per_unit;
      base_tick = tempos[next_tempo].tick;
      tempo = tempos[next_tempo].tempo;
      ++next_tempo;
    }
    const long double us = base_us + static_cast<long double>(tick - base_tick) * tempo / ticks_per_unit;
    return static_cast<std::int64_t>(std::min<long double>(us, static_cast<long double>(INT64_MAX / 2)));
  };
  song.events.reserve(events.size());
  for (TickEvent& event : events) {
    event.event.time_us = time_of(event.tick);
    song.events.push_back(event.event);
  }
  // The length is the later of the latest end-of-track tick and the last event's tick.
  song.length_us = time_of(std::max(end_tick, events.empty() ? 0 : events.back().tick));
  return song;
}

// Microseconds become milliseconds, rounded down and capped at INT32_MAX.
std::int32_t SmfLengthMs(const SmfSong& song) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(song.length_us / 1000, INT32_MAX));
}

}  // namespace kest::media
