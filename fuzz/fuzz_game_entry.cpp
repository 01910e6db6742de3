// Loads the input as the game entry of slot 0 into a freshly started player. A load either puts
// the game of the entry in place, which then plays and saves again, or is refused and leaves the
// game exactly as it was (its own entry reads the same before and after) with the player stopping.

#include <cstdlib>
#include <optional>

#include "core/errors.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

using kest::fuzzing::Title;

std::optional<kest::Bytes> EntryOf(kest::TProject& project) {
  try {
    return project.BuildGameEntry({}, {}, 0);
  } catch (const kest::KestError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  Title().RemoveSave();
  auto session = Title().Start();
  Title().Play(*session, 3);
  std::vector<kest::Bytes> seeds;
  for (const std::int32_t version : {134, 123, 122, 116, 115, 107})
    seeds.push_back(session->Project().BuildGameEntry("seed", version == 134 ? "side.ksb" : "", 0, version));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Title().WriteSave({{"GAMESAVEDATA0", kest::Bytes(data, data + size)}});
  auto session = Title().Start();
  kest::TProject& project = session->Project();
  Title().Play(*session, 2);
  const std::optional<kest::Bytes> before = EntryOf(project);
  if (!project.LoadGame(0)) std::abort();  // the slot exists
  if (!project.LoadRejected().empty()) {
    if (!project.QuitRequested()) std::abort();
    if (before && EntryOf(project) != before) std::abort();
  } else {
    Title().Play(*session, 3);
    (void)EntryOf(project);
  }
  return 0;
}
