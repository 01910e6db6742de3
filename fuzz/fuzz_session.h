#pragma once
// The small title the save fuzz targets load their inputs into, compiled once: variables of every
// type, a box, a message box, a table, a cabinet and a handler page, and a wait inside a call.
// Its game entries at each save version are the seeds.

#include "support/session_title.h"

namespace kest::fuzzing {

inline constexpr char kStartPage[] =
    "VarNew n, type: int, value: 7\n"
    "VarNew f, type: float, value: 1.5\n"
    "VarNew b, type: bool, value: TRUE\n"
    "VarNew s, type: str, value: \"text\"\n"
    "VarNew kept, type: int, value: 3, scope: status\n"
    "Calc SetArray(n, 4)\n"
    "Calc DBCreateTable(\"t\", FALSE)\n"
    "BoxNew PR_NAME: \"box\", PR_LEFT: 2, PR_TOP: 2, PR_WIDTH: 8, PR_HEIGHT: 8\n"
    "MesNew PR_NAME: \"mes\", PR_WIDTH: 40, PR_HEIGHT: 20\n"
    "SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"box\")\n"
    "Call side.ksb, args: (\"x\")\n"
    "Wait 100000\n";

inline testing::SessionTitle& Title() {
  static testing::SessionTitle title(std::map<std::string, std::string>{{"start.kss", kStartPage}, {"side.kss", "Wait 50000\n"}});
  return title;
}

}  // namespace kest::fuzzing
