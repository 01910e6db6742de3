// Game saves, side by side in one run:
//   Saves/SaveInto100Slots   SaveGame of a typical game into a save.dat that holds 100 other slots
//                            of 200 KB each (the other entries are copied as stored);
//   Saves/Floor              the yardstick: zlib level-1 deflate of the same game entry, then one
//                            write and fsync of as many bytes as that save.dat has;
//   Saves/SaveTypical        SaveGame of the typical game into a save.dat of its own;
//   Saves/LoadTypical        LoadGame of it.
// The typical game: 200 objects, 1,000 variables, 500 backlog entries, a call stack of 5 frames.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

#include "support/session_title.h"
#include "vfs/deflate.h"

namespace kest {
namespace {

constexpr int kObjects = 200, kVariables = 1000, kBacklog = 500, kCalls = 5;
constexpr int kSlots = 100, kSlotBytes = 200 * 1024;

std::map<std::string, std::string> TypicalPages() {
  std::string start;
  for (int i = 0; i < kVariables; ++i)
    start += i % 2 ? "VarNew v" + std::to_string(i) + ", type: int, value: " + std::to_string(i * 7) + "\n"
                   : "VarNew v" + std::to_string(i) + ", type: str, value: \"value " + std::to_string(i) + "\"\n";
  for (int i = 0; i < kObjects; ++i)
    start += "BoxNew PR_NAME: \"o" + std::to_string(i) + "\", PR_LEFT: " + std::to_string(i % 60) +
             ", PR_TOP: " + std::to_string(i % 40) + ", PR_WIDTH: 4, PR_HEIGHT: 4, PR_COLOR: " + std::to_string(i * 977) +
             "\n";
  start += "Call c1.ksb, args: (\"a\", \"b\")\n";
  std::map<std::string, std::string> pages = {{"start.kss", start}};
  for (int depth = 1; depth <= kCalls; ++depth)
    pages["c" + std::to_string(depth) + ".kss"] =
        depth < kCalls ? "Call c" + std::to_string(depth + 1) + ".ksb\n" : "Wait 100000000\n";
  return pages;
}

struct TypicalGame {
  testing::SessionTitle title{TypicalPages()};
  std::unique_ptr<shell::PlayerSession> session;

  TypicalGame() {
    title.RemoveSave();
    session = title.Start();
    title.Play(*session, 3);
    TKestNewHistory& backlog = session->Scene().TextHistory();
    const HistoryLayout layout{24, 1, 2, 600, 120, 4};
    for (int i = 0; i < kBacklog; ++i) {
      backlog.SetPending({"mes", 600, 120}, {"start.ksb", "", i % 4, 0, -1, i}, layout);
      backlog.CommitPending("mes");
    }
  }
  TProject& Project() { return session->Project(); }
};

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

void WriteHundredSlots(const testing::SessionTitle& title) {
  std::vector<testing::FileSpec> slots;
  for (int slot = 0; slot < kSlots; ++slot)
    slots.push_back({"GAMESAVEDATA" + std::to_string(slot + 100), RandomBytes(kSlotBytes, slot)});
  title.WriteSave(slots);
}

void Saves_SaveInto100Slots(benchmark::State& state) {
  TypicalGame game;
  WriteHundredSlots(game.title);
  for (auto _ : state) game.Project().SaveGame(1, "", 0, "bench");
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(game.title.SaveFile())) / 1e6;
}

void Saves_Floor(benchmark::State& state) {
  TypicalGame game;
  WriteHundredSlots(game.title);
  game.Project().SaveGame(1, "", 0, "bench");
  const Bytes entry = game.Project().BuildGameEntry("bench", "", 0);
  const Bytes file(std::filesystem::file_size(game.title.SaveFile()), 0x5A);
  const std::string path = game.title.SaveFile() + ".floor";
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeflateZlib(entry));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) || ::fsync(fd) != 0)
      state.SkipWithError("cannot write the yardstick's file");
    ::close(fd);
  }
  state.counters["entry_KB"] = static_cast<double>(entry.size()) / 1e3;
}

void Saves_SaveTypical(benchmark::State& state) {
  TypicalGame game;
  for (auto _ : state) game.Project().SaveGame(1, "", 0, "bench");
}

void Saves_LoadTypical(benchmark::State& state) {
  TypicalGame game;
  game.Project().SaveGame(1, "", 0, "bench");
  for (auto _ : state)
    if (!game.Project().LoadGame(1) || !game.Project().LoadRejected().empty()) state.SkipWithError("the load failed");
}

BENCHMARK(Saves_SaveInto100Slots)->Unit(benchmark::kMillisecond);
BENCHMARK(Saves_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Saves_SaveTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(Saves_LoadTypical)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
