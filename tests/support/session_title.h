#pragma once
// A title compiled from source pages into a private folder, and players started on it without a
// window or a platform: what the save fuzz targets and benchmarks play. Messages the player
// would show are dropped.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "scenario/project_host.h"
#include "shell/player_session.h"
#include "source/title_source.h"
#include "support/archive_builder.h"
#include "support/temp_folder.h"

namespace kest::testing {

class SilentHost final : public TProjectHost {
 public:
  bool ShowMessage(const std::string&, const std::string&, Icon, Buttons) override { return true; }
  void SetApplicationTitle(const std::string&) override {}
  void RequestClose() override {}
};

class SessionTitle {
 public:
  // `pages`: file name ("start.kss" ...) to source; the start page is "start.ksb".
  explicit SessionTitle(const std::map<std::string, std::string>& pages, const std::string& screen = "64 48") {
    std::filesystem::create_directories(source_.Path());
    std::ofstream(source_.File("project.kest"))
        << "title \"Session\"\nscreen " << screen << "\nstart-page \"start.ksb\"\n";
    for (const auto& [name, text] : pages) std::ofstream(source_.File(name)) << text;
    source::CompileTitle({.source_folder = source_.Path().string(), .output_folder = game_.Path().string()});
  }

  std::string SaveFile() const { return game_.File("save.dat"); }
  void WriteSave(const std::vector<FileSpec>& entries) const { game_.Write("save.dat", BuildArchive(entries)); }
  void RemoveSave() const { std::filesystem::remove(SaveFile()); }

  // A player started on the title; the start-up's own errors propagate.
  std::unique_ptr<shell::PlayerSession> Start() {
    return std::make_unique<shell::PlayerSession>(
        shell::SessionStart{.game_folders = {game_.Path().string()}, .program_folder = game_.Path().string() + "/"},
        host_);
  }
  // Runs `frames` frames of the script, 16 ms each, with the saves and loads they ask for.
  void Play(shell::PlayerSession& session, int frames) {
    TProject& project = session.Project();
    for (int i = 0; i < frames && !project.QuitRequested(); ++i) {
      now_ += 16;
      if (!project.Clock().BeginFrame(now_)) continue;
      project.RunScript();
      session.Scene().Update(16);
      project.ProcessPending();
    }
  }

 private:
  TempFolder source_, game_;
  SilentHost host_;
  std::uint32_t now_ = 0;
};

}  // namespace kest::testing
