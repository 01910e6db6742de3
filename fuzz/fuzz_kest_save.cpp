// Runs `kest save ls` and `kest save show` over the input as a save.dat: the readers may only
// raise the tool's own errors, and every slot the listing finds is shown, as text and as JSON.

#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "save_tool.h"

namespace {

using kest::fuzzing::Title;

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  Title().RemoveSave();
  std::vector<kest::Bytes> seeds;
  {
    auto session = Title().Start();
    kest::fuzzing::Title().Play(*session, 3);
    kest::TProject& project = session->Project();
    seeds.push_back(kest::testing::BuildArchive({{"GAMESAVEDATA1", project.BuildGameEntry("one", "side.ksb", 0)},
                                                 {"GAMESAVEDATA2", project.BuildGameEntry("two", "", 0, 115)},
                                                 {"STATUSSAVEDATA", project.BuildStatusData()}}));
  }
  seeds.push_back(kest::testing::BuildArchive({{"GAMESAVEDATA0", kest::testing::TextBytes("short")}}));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Title().SaveFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  kest::tool::SaveListing listing;
  try {
    listing = kest::tool::ListSaveFile(path);
  } catch (const kest::KestError&) {
    return 0;
  }
  (void)kest::tool::FormatListing(listing, false);
  (void)kest::tool::FormatListing(listing, true);
  for (const kest::tool::SaveSlot& slot : listing.slots) {
    try {
      const kest::tool::SavedGame game = kest::tool::ReadSavedGame(path, slot.slot);
      (void)kest::tool::FormatSavedGame(game, false);
      (void)kest::tool::FormatSavedGame(game, true);
    } catch (const kest::KestError&) {
    }
  }
  return 0;
}
