// A player killed while it saves never leaves a broken save.dat: it stays whole, with one
// generation of the game in every variable and the other slots as they were; the temporaries of
// killed writers go with the next write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "e2e_support.h"
#include "save_tool.h"
#include "support/archive_builder.h"
#include "vfs/archive.h"

extern char** environ;

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr std::uint32_t kSeed = 20261213;

// Every frame: a new generation stamped into every variable, and a save of the game; the big
// array of random lines (about 1 MB) makes each save long enough to be caught in the middle.
constexpr char kStart[] = R"(VarNew gen, type: int, value: 0
VarNew big, type: str, value: ""
VarNew stamp, type: int, value: 0
Calc LoadTextFile(big, "random.txt")
Calc SetArray(stamp, 200)
WhileInit gen = 0
While TRUE
  Calc gen = gen + 1
  Calc FillMem(stamp, gen)
  Calc big[0] = gen
  GameSave 1, caption: "g" ++ gen
  WhileLoop
)";

pid_t Spawn(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("save.dat.tmp.")) found.push_back(name);
  }
  return found;
}

TEST_F(TitleRun, AKilledSaveLeavesSaveDatWholeAndTheNextSaveSweepsItsTemporaries) {
  WriteTitle({{"start.kss", kStart}});
  Compile();
  {
    std::mt19937 random(kSeed);
    std::ofstream lines(folder_.File("game/random.txt"), std::ios::binary);
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int line = 0; line < 12000; ++line) {
      for (int i = 0; i < 80; ++i) lines << kLetters[random() % (sizeof kLetters - 1)];
      lines << '\n';
    }
  }
  const fs::path saves = folder_.File("saves");
  fs::create_directories(saves);
  const std::string save = (saves / "save.dat").string();
  // Another slot of 16 MB (stored as it is): every save copies it, so a good part of each save
  // is spent writing the file, where a kill can break it.
  const Bytes other_slot = [] {
    std::mt19937 random(kSeed + 1);
    Bytes bytes(16u << 20);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  folder_.Write("saves/save.dat", BuildArchive({{"GAMESAVEDATA9", other_slot}}));
  const std::vector<std::string> argv = {KESTPLAYER_BINARY, "--headless", folder_.File("game"), "--save-dir",
                                         saves.string(), "--frames", "1000000"};

  // Each kill lands at a seeded random moment after the player's first save began, so the kills
  // spread over its saves whatever the machine's speed.
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> delay_ms(0, 199);
  int mid_write = 0, max_left = 0;
  pid_t last_pid = -1;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t pid = Spawn(argv);
    ASSERT_GT(pid, 0);
    const std::string mine = "save.dat.tmp." + std::to_string(pid) + ".";
    const auto saving = [&] {
      for (const std::string& name : Temporaries(saves))
        if (name.starts_with(mine)) return true;
      return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!saving() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    last_pid = pid;
    mid_write += saving() ? 1 : 0;
    max_left = std::max(max_left, static_cast<int>(Temporaries(saves).size()));
    // Whole: the archive, the other slot and the game entry read, with one generation in every
    // stamp.
    ASSERT_TRUE(fs::exists(save)) << "kill " << kill;
    TVrFileCollection archive;
    archive.LoadFromFile(save);
    ASSERT_EQ(archive.ReadEntry("GAMESAVEDATA9"), other_slot) << "kill " << kill;
    if (archive.IndexOf("GAMESAVEDATA1") < 0) continue;  // killed before its first save landed
    const tool::SavedGame game = tool::ReadSavedGame(save, 1);
    std::string gen, stamps, first_line;
    for (const tool::SavedVariable& variable : game.variables) {
      if (variable.name == "gen") gen = variable.value;
      if (variable.name == "stamp") stamps = variable.value;
      if (variable.name == "big") first_line = variable.value.substr(1, variable.value.find(',') - 1);
    }
    ASSERT_FALSE(gen.empty()) << "kill " << kill;
    EXPECT_EQ(game.caption, "g" + gen) << "kill " << kill;
    EXPECT_EQ(first_line, gen) << "kill " << kill;
    std::string expected = "[";
    for (int i = 0; i < 200; ++i) expected += (i ? "," : "") + gen;
    EXPECT_EQ(stamps, expected + "]") << "kill " << kill;
  }
  RecordProperty("mid_write_kills", mid_write);
  std::cout << "kills " << kKills << ", landed mid-write " << mid_write << ", most temporaries left at once "
            << max_left << "\n";
  EXPECT_GE(mid_write, kKills / 20) << "too few kills landed while a save was being written to show anything";
  // Each save removes what killed writers left, so they never pile up.
  EXPECT_LE(max_left, 3);
  // Make sure one is there for the last run to remove: a temporary of the last killed player.
  if (Temporaries(saves).empty()) folder_.Write("saves/save.dat.tmp." + std::to_string(last_pid) + ".Xk3q9Z", Bytes(64, 0));

  // A run that saves removes the temporaries its killed predecessors left.
  const ProgramRun run = RunProgram({KESTPLAYER_BINARY, "--headless", folder_.File("game"), "--save-dir",
                                     saves.string(), "--frames", "2"},
                                    folder_.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Temporaries(saves), ::testing::IsEmpty());
}

}  // namespace
}  // namespace kest::testing
