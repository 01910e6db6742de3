/*
 * Holds a media object's volume, balance, delay, end-of-play handling and load flags, maps them to
 * property ids, and reads and writes them as pieces of a stream. Read returns nullopt and Write
 * returns false for any id not held here. Each stream piece is a separate call made in the
 * caller's order; LoadMuteFlag must come after LoadLevels.
 */
#include "objects/components/media_settings.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"

namespace kest {

std::optional<PropValue> TMediaSettings::Read(std::uint8_t id) const {
  switch (id) {
    case PR_VOLUME: return volume;
    case PR_BALANCE: return balance;
    case PR_DELAY: return delay;
    case PR_AUTOSCRAP: return auto_scrap;
    case PR_ONPLAYEND: return on_play_end;
    case PR_REWINDONLOAD: return rewind_on_load;
    case PR_MUTEONLOAD: return mute_on_load;
    default: return std::nullopt;
  }
}

bool TMediaSettings::Write(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_VOLUME: volume = AsInt(value); return true;
    // Balance is clamped to ±kMaxBalance both here and on load.
    case PR_BALANCE: balance = std::clamp(AsInt(value), -kMaxBalance, kMaxBalance); return true;
    case PR_DELAY: delay = AsInt(value); return true;
    case PR_AUTOSCRAP: auto_scrap = AsBool(value); return true;
    case PR_ONPLAYEND: on_play_end = AsStr(value); return true;
    case PR_REWINDONLOAD: rewind_on_load = AsBool(value); return true;
    case PR_MUTEONLOAD: mute_on_load = AsBool(value); return true;
    default: return false;
  }
}

void TMediaSettings::SaveLevels(ByteWriter& out, std::int32_t position) const {
  // Four int32 values in this order, with the position supplied by the caller.
  for (std::int32_t v : {volume, balance, delay, position}) out.I32(v);
}

TMediaSettings::DelayAndPosition TMediaSettings::LoadLevels(ByteReader& in) {
  volume = in.I32();
  balance = std::clamp(in.I32(), -kMaxBalance, kMaxBalance);
  // The loaded delay and position are returned, and the delay member is left unchanged.
  DelayAndPosition loaded;
  loaded.delay = in.I32();
  loaded.position = in.I32();
  return loaded;
}

void TMediaSettings::SaveRewindFlag(ByteWriter& out, std::int32_t version) const {
  if (version > 107) out.Bool(rewind_on_load);
}

void TMediaSettings::LoadRewindFlag(ByteReader& in, std::int32_t version) {
  // Streams of version 107 or below carry no flag, so it becomes false.
  rewind_on_load = version > 107 ? in.Bool() : false;
}

void TMediaSettings::SaveMuteFlag(ByteWriter& out, std::int32_t version) const {
  if (version > 128) out.Bool(mute_on_load);
}

void TMediaSettings::LoadMuteFlag(ByteReader& in, std::int32_t version) {
  mute_on_load = version > 128 ? in.Bool() : false;
  // Zeroing the volume overrides the level that LoadLevels read.
  if (mute_on_load) volume = 0;
}

}  // namespace kest
