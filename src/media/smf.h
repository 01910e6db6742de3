#pragma once
// Standard MIDI files: formats 0 and 1, bare ("MThd") or wrapped in a RIFF "RMID" file's "data"
// chunk. The reader merges every track into one list of channel messages in time order, with
// each message's time in microseconds from the tempo map (tempo changes from any track), so the
// length is exact and a seek is a search. System exclusive messages are skipped, meta events
// other than the tempo and the end of a track are ignored.
//
// Refused, with the byte offset (FormatError): a missing or short header, a format other than 0
// and 1, a division of 0, more tracks in format 0 than one, a track that runs past the file,
// fewer tracks than the header names, a variable-length number over four bytes, a data byte
// where a status is needed and no running status is set, a data byte above 127, a tempo of 0.

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"

namespace kest::media {

struct MidiEvent {
  std::int64_t time_us = 0;
  std::uint8_t status = 0;  // 0x80..0xEF: channel message
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct SmfSong {
  int format = 0;
  int tracks = 0;
  std::vector<MidiEvent> events;  // in time order; equal times keep file and track order
  std::int64_t length_us = 0;     // the last event or end of track, whichever is later
};

// `source` names the file in the errors.
SmfSong ReadSmf(ByteSpan bytes, const std::string& source);

// The milliseconds of the song, rounded down and limited to int32.
std::int32_t SmfLengthMs(const SmfSong& song);

}  // namespace kest::media
