#pragma once
// The player's own settings for one title, kept apart from the title's "game.ini" so that nothing
// the title reads or writes changes: the master volume and whether sound is muted. They live in
// $XDG_CONFIG_HOME/kestplayer/settings.ini (else ~/.config/kestplayer/settings.ini), one section
// per title named by its title (UTF-8):
//
//   [My Title]
//   Volume=70
//   Mute=0
//
// A file that cannot be read or holds values that make no sense gives the defaults for what is
// wrong, with one warning; a file that cannot be written is reported and the player goes on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kest::shell {

struct ComfortSettings {
  std::int32_t volume_percent = 100;  // 0..100 in steps of 10
  bool muted = false;
};

class ComfortSettingsFile {
 public:
  using Warn = std::function<void(const std::string& utf8_line)>;

  // `path` none: settings are kept for the run only (no home folder to keep them in).
  ComfortSettingsFile(std::optional<std::filesystem::path> path, std::string title_utf8, Warn warn);

  // $XDG_CONFIG_HOME/kestplayer/settings.ini, or none without a home folder.
  static std::optional<std::filesystem::path> DefaultPath();

  ComfortSettings Load();
  void Save(const ComfortSettings& settings);

 private:
  std::optional<std::filesystem::path> path_;
  std::string section_;
  Warn warn_;
};

}  // namespace kest::shell
