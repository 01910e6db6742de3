// The preservation audit of a 1 GB title (fifteen stored entries of 64 MiB, one archive file
// below the 1 GiB at which titles split their archives) against
// `sha256sum` of the same file, the floor: the audit hashes the archive, then reads every entry
// again to check its CRC, so it cannot be faster than one hash of the file.

#include <benchmark/benchmark.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audit/title_audit.h"
#include "vfs/archive.h"
#include "vfs/atomic_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntries = 15;
constexpr std::size_t kEntryBytes = 64u << 20;

// The title folder, written once: incompressible entries, so the archive holds them stored.
const fs::path& TitleFolder() {
  static const fs::path folder = [] {
    const fs::path made = fs::temp_directory_path() / "kest-bench-audit";
    fs::create_directories(made);
    if (fs::exists(made / "game.dat") && fs::file_size(made / "game.dat") > kEntries * kEntryBytes && fs::file_size(made / "game.dat") < (1u << 30)) return made;
    kest::TVrFileCollection collection;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    kest::Bytes content(kEntryBytes);
    for (std::size_t i = 0; i < kEntries; ++i) {
      for (std::size_t at = 0; at + 8 <= content.size(); at += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(content.data() + at, &state, 8);
      }
      kest::TVrFile& entry = collection.AddMemoryEntry("data\\part" + std::to_string(i) + ".bin");
      entry.Data->Write(content.data(), static_cast<std::int64_t>(content.size()));
    }
    kest::TVxBigMemoryStream archive;
    collection.WriteArchive(archive, {.version = 102});
    kest::WriteFileAtomically((made / "game.dat").string(), archive.Memory().Data());
    return made;
  }();
  return folder;
}

void BM_AuditOneGB(benchmark::State& state) {
  const fs::path& folder = TitleFolder();
  for (auto _ : state) {
    const kest::audit::TitleAudit audit = kest::audit::AuditTitle(folder.string(), nullptr);
    benchmark::DoNotOptimize(audit.fingerprint);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(folder / "game.dat")));
}
BENCHMARK(BM_AuditOneGB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Sha256sumOneGB(benchmark::State& state) {
  const fs::path& folder = TitleFolder();
  const std::string command = "sha256sum '" + (folder / "game.dat").string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(folder / "game.dat")));
}
BENCHMARK(BM_Sha256sumOneGB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
