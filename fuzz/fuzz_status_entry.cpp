// Starts a player whose save.dat holds the input as its status data. The start-up either stops
// with the player's own error (naming the status entry) or restores what it read; the status
// data it then writes reads back at the next start-up to the same bytes.

#include <cstdlib>

#include "core/errors.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

using kest::fuzzing::Title;

constexpr char kStatusEntry[] = "STATUSSAVEDATA";

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  Title().RemoveSave();
  auto session = Title().Start();
  kest::fuzzing::Title().Play(*session, 2);
  const kest::Bytes status = session->Project().BuildStatusData();
  // The same data under the older headers: each version reads fewer blocks after the variables.
  std::vector<kest::Bytes> seeds = {status};
  for (const char* header : {"Status102", "Status101", "Status100"}) {
    kest::Bytes older = status;
    std::copy(header, header + 9, older.begin());
    seeds.push_back(older);
  }
  seeds.push_back(kest::Bytes(status.begin() + 9, status.end()));  // no header: version 0
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Title().WriteSave({{kStatusEntry, kest::Bytes(data, data + size)}});
  kest::Bytes written;
  try {
    auto session = Title().Start();
    written = session->Project().BuildStatusData();
  } catch (const kest::KestError& error) {
    if (std::string_view(error.what()).find(kStatusEntry) == std::string_view::npos) std::abort();
    return 0;
  }
  Title().WriteSave({{kStatusEntry, written}});
  auto again = Title().Start();
  if (again->Project().BuildStatusData() != written) std::abort();
  return 0;
}
