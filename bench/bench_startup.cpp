// Start-up: the player from its start to the end of its first presented frame of the demo
// (packed into one "game.dat"), headless and in a window, against `kest ls` of the same archive,
// the floor of starting a program that opens the title at all. Each run is a whole process:
// started, the frame shown, ended. The window runs only where a display is reachable (under
// xvfb-run, for example).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

int Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::path& PackedDemo() {
  static const fs::path folder = [] {
    const fs::path made = fs::temp_directory_path() / "kest-bench-startup";
    fs::create_directories(made);
    Run({KEST_BINARY, "pack", KEST_DEMO_FOLDER, "-o", (made / "game.dat").string()});
    return made;
  }();
  return folder;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state)
    if (Run(argv) != 0) state.SkipWithError("the program failed");
}

void BM_KestLs(benchmark::State& state) { Measure(state, {KEST_BINARY, "ls", (PackedDemo() / "game.dat").string()}); }
BENCHMARK(BM_KestLs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FirstFrameHeadless(benchmark::State& state) {
  Measure(state, {KESTPLAYER_BINARY, "--headless", "--frames", "1", "--save-dir", PackedDemo().string(),
                  PackedDemo().string()});
}
BENCHMARK(BM_FirstFrameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FirstFrameWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Measure(state, {KESTPLAYER_BINARY, "--frames", "1", "--save-dir", PackedDemo().string(), PackedDemo().string()});
}
BENCHMARK(BM_FirstFrameWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
