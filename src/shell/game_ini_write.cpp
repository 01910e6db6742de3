// Writing "game.ini" the way Windows' private-profile functions do: only the two values change,
// so comments, other sections, unknown keys and line endings written by hand or by other tools
// survive the settings dialog.

#include "shell/game_ini.h"
#include "shell/ini_lines.h"

namespace kest::shell {

namespace {

std::vector<IniValue> SoundValues(const SoundSettings& settings) {
  return {{kDirectSoundKey, settings.direct_sound ? "1" : "0"}, {kDelayTimeKey, std::to_string(settings.delay_time)}};
}

}  // namespace

std::string RewriteGameIni(std::string_view text, const SoundSettings& settings) {
  return SetIniValues(text, kSoundSection, SoundValues(settings));
}

void WriteGameIni(const std::string& path, const SoundSettings& settings) {
  UpdateIniFile(path, kSoundSection, SoundValues(settings));
}

}  // namespace kest::shell
