#pragma once
// What a sound object and a movie object keep alike about their media: the level and balance
// they play at, the fade time, what happens at the end, and what loading a save does to them.
// Both objects read and store these properties here and write them in their saves through the
// same pieces (the rest of the two saves differs in order and content).

#include <cstdint>
#include <optional>
#include <string>

#include "objects/prop_value.h"

namespace kest {

class ByteReader;
class ByteWriter;

struct TMediaSettings {
  static constexpr std::int32_t kMaxBalance = 10000;

  std::int32_t volume = 1000;  // PR_VOLUME: 1000 is full volume
  std::int32_t balance = 0;    // PR_BALANCE, limited to ±kMaxBalance
  std::int32_t delay = 0;      // PR_DELAY: the fade time in ms
  bool auto_scrap = false;     // PR_AUTOSCRAP: the object goes at the media's end
  std::string on_play_end;     // PR_ONPLAYEND
  bool rewind_on_load = false;  // PR_REWINDONLOAD: a loaded save starts the media at 0
  bool mute_on_load = false;    // PR_MUTEONLOAD: a loaded save sets the volume to 0

  // PR_VOLUME, PR_BALANCE, PR_DELAY, PR_AUTOSCRAP, PR_ONPLAYEND, PR_REWINDONLOAD and
  // PR_MUTEONLOAD; none for any other id.
  std::optional<PropValue> Read(std::uint8_t id) const;
  // Stores one of those; false (nothing stored) for any other id. The object passes a new
  // volume or balance on to its item itself.
  bool Write(std::uint8_t id, const PropValue& value);

  // int32 volume, balance, delay and the media's position.
  void SaveLevels(ByteWriter& out, std::int32_t position) const;
  // Reads them back: the volume and the balance (limited) are stored; the delay and the position
  // are answered, since a load applies them after the media is open again.
  struct DelayAndPosition {
    std::int32_t delay = 0;
    std::int32_t position = 0;
  };
  DelayAndPosition LoadLevels(ByteReader& in);

  // The byte of PR_REWINDONLOAD (version > 107) and the one of PR_MUTEONLOAD (version > 128);
  // a movie writes PR_OVERLAY between them. Loading the mute flag set makes the volume 0.
  void SaveRewindFlag(ByteWriter& out, std::int32_t version) const;
  void LoadRewindFlag(ByteReader& in, std::int32_t version);
  void SaveMuteFlag(ByteWriter& out, std::int32_t version) const;
  void LoadMuteFlag(ByteReader& in, std::int32_t version);
};

}  // namespace kest
