/*
 * Reads and writes one title's section of the player's settings file, and with no path both Load
 * and Save do nothing. Load checks Volume and Mute separately, keeps the default for a bad one and
 * gathers all faults into one warning. Save creates the folder and writes both keys back.
 */
#include "shell/comforts/comfort_settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"
#include "shell/ini_lines.h"
#include "shell/user_folders.h"

namespace kest::shell {

namespace {

constexpr std::string_view kVolumeKey = "Volume";
constexpr std::string_view kMuteKey = "Mute";

// A title's name as a section name: brackets and line breaks would end the header early.
std::string SectionName(std::string title) {
  // Brackets, CR and LF become '_', so "A[1]" gives the section "A_1_", and an empty title gives
  // "untitled".
  for (char& c : title)
    if (c == '[' || c == ']' || c == '\r' || c == '\n') c = '_';
  return title.empty() ? "untitled" : title;
}

}  // namespace

ComfortSettingsFile::ComfortSettingsFile(std::optional<std::filesystem::path> path, std::string title_utf8, Warn warn)
    : path_(std::move(path)), section_(SectionName(std::move(title_utf8))), warn_(std::move(warn)) {}

std::optional<std::filesystem::path> ComfortSettingsFile::DefaultPath() {
  const std::optional<std::filesystem::path> config = UserFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  return *config / "kestplayer" / "settings.ini";
}

ComfortSettings ComfortSettingsFile::Load() {
  ComfortSettings settings;
  if (!path_) return settings;
  const std::string where = path_->string();
  // errno is cleared first, so a missing file, or a failure that sets no errno, gives the defaults
  // without a warning.
  errno = 0;
  std::ifstream in(*path_, std::ios::binary);
  if (!in) {
    if (errno != ENOENT && errno != 0)
      warn_(where + ": cannot read the player's settings (" + std::strerror(errno) + "); using the defaults");
    return settings;
  }
  // Reading one byte past the limit lets a file of exactly kMaxIniFileBytes pass, while anything
  // larger fails the check below.
  std::string text(kMaxIniFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxIniFileBytes) {
    warn_(where + ": the player's settings file is larger than 1 MiB; using the defaults");
    return settings;
  }
  const std::vector<IniLine> lines = SplitIniLines(text);
  std::vector<std::string> faults;
  if (const std::optional<std::string_view> value = FindIniValue(lines, section_, kVolumeKey)) {
    const std::optional<std::int64_t> volume = IniInteger(*value);
    if (volume && *volume >= 0 && *volume <= 100) {
      // Rounded down to a step of 10, so 75 gives 70.
      settings.volume_percent = static_cast<std::int32_t>(*volume / 10 * 10);
    } else {
      faults.push_back("Volume is not a number from 0 to 100");
    }
  }
  if (const std::optional<std::string_view> value = FindIniValue(lines, section_, kMuteKey)) {
    const std::optional<std::int64_t> mute = IniInteger(*value);
    if (mute && (*mute == 0 || *mute == 1)) {
      settings.muted = *mute == 1;
    } else {
      faults.push_back("Mute is neither 0 nor 1");
    }
  }
  if (!faults.empty()) {
    std::string line = where + ": [" + section_ + "] ";
    // All faults end up on one line, separated by "; ".
    for (std::size_t i = 0; i < faults.size(); ++i) line += (i ? "; " : "") + faults[i];
    warn_(line + "; using the default for it");
  }
  return settings;
}

void ComfortSettingsFile::Save(const ComfortSettings& settings) {
  if (!path_) return;
  try {
    std::error_code ignored;
    // A folder that cannot be made is not reported here; only a KestError from the write below is
    // turned into a warning.
    std::filesystem::create_directories(path_->parent_path(), ignored);
    const IniValue values[] = {{kVolumeKey, std::to_string(settings.volume_percent)},
                               {kMuteKey, settings.muted ? "1" : "0"}};
    UpdateIniFile(path_->string(), section_, values);
  } catch (const KestError& error) {
    warn_(cp932::ToUtf8Lenient(error.what()) + "; the player's settings are kept for this run only");
  }
}

}  // namespace kest::shell
