// kest save ls SAVE.DAT [--json]: the game saves of the slots (caption, continue page, time
// stamp) and the status entry. kest save show SAVE.DAT SLOT [--json]: one game save: where the
// interpreter stands, its call stack, the objects, the variables and the backlog. Neither needs
// the title; the command in progress is named from the title beside the save file when there
// is one.

#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "command.h"
#include "save_tool.h"

namespace kest::tool {
namespace {

constexpr std::string_view kUsage = "kest save ls SAVE.DAT [--json] | kest save show SAVE.DAT SLOT [--json]";

int Usage(const std::string& why) {
  std::cerr << "kest save: " << why << "\nusage: " << kUsage << "\n";
  return 2;
}

int RunSave(std::span<const std::string> arguments) {
  if (arguments.empty()) return Usage("no action");
  const std::string& action = arguments[0];
  if (action != "ls" && action != "show") return Usage("unknown action " + action);
  bool json = false;
  std::vector<std::string> rest;
  for (const std::string& argument : arguments.subspan(1)) {
    if (argument == "--json")
      json = true;
    else if (argument.size() > 1 && argument[0] == '-' && !WholeNumber(argument))
      return Usage("unknown option " + argument);
    else
      rest.push_back(argument);
  }
  if (action == "ls") {
    if (rest.size() != 1) return Usage("ls takes one save file");
    const SaveListing listing = ListSaveFile(rest[0]);
    std::cout << FormatListing(listing, json);
    bool damaged = listing.status && !listing.status->problem.empty();
    for (const SaveSlot& slot : listing.slots) damaged = damaged || !slot.problem.empty();
    return damaged ? 1 : 0;
  }
  if (rest.size() != 2) return Usage("show takes a save file and a slot");
  const std::optional<std::int32_t> slot = WholeNumber(rest[1]);
  if (!slot) return Usage("the slot is a whole number, not " + rest[1]);
  std::cout << FormatSavedGame(ReadSavedGame(rest[0], *slot), json);
  return 0;
}

}  // namespace

extern const Command kSaveCommand{
    "save",
    "list the game saves and status data of a save.dat, or show one game save (no title needed)",
    kUsage,
    RunSave,
};

}  // namespace kest::tool
