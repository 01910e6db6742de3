#pragma once
// The player's resident memory, for soak runs that watch it over a million frames.

#include <cstdint>
#include <optional>

namespace kest::shell {

// Resident set size in KiB (from /proc/self/statm); none where the system does not say.
std::optional<std::uint64_t> ResidentKiB();

}  // namespace kest::shell
