#pragma once
// kestplayer --audit GAME [--json]: the preservation report of a title, with a progress line on
// a terminal. The exit status is 0 when nothing is damaged, missing or unsupported, else 1.

#include <ostream>
#include <string>

namespace kest::shell {

int RunAudit(const std::string& game_folder, bool json, std::ostream& out, std::ostream& err);

}  // namespace kest::shell
