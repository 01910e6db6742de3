#pragma once
// The entries of "save.dat": the status data, and one game save per slot named by its number.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cp932.h"

namespace kest {

inline constexpr char kStatusEntryName[] = "STATUSSAVEDATA";
inline constexpr std::string_view kGameSavePrefix = "GAMESAVEDATA";

inline std::string GameSaveEntryName(std::int32_t slot) { return std::string(kGameSavePrefix) + std::to_string(slot); }

// The slot of a game save entry ("GAMESAVEDATA" in any case, then decimal digits), or none.
inline std::optional<std::int32_t> GameSaveSlotOf(std::string_view entry) {
  if (entry.size() <= kGameSavePrefix.size() || !cp932::SameText(entry.substr(0, kGameSavePrefix.size()), kGameSavePrefix))
    return std::nullopt;
  std::int32_t slot = -1;
  const char* end_of_name = entry.data() + entry.size();
  const auto [end, error] = std::from_chars(entry.data() + kGameSavePrefix.size(), end_of_name, slot);
  if (error != std::errc() || end != end_of_name || slot < 0) return std::nullopt;
  return slot;
}

}  // namespace kest
