// Which of the 61 command types do their work, against the list of those still waiting for
// their subsystem. A type that gets built leaves the list here in the same change; a type that
// stops working (its row lost from a family) fails here before any title notices.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scenario/command_run.h"
#include "scenario/command_types.h"

namespace kest {
namespace {

// Each type not built yet, with the work it waits for: none any more, and none may fall back.
const std::map<std::string, std::string, std::less<>> kWaiting = {};

TEST(CommandCoverage, EveryTypeIsBuiltExceptThoseWaitingForTheirSubsystem) {
  std::size_t waiting = 0;
  for (const CommandSpec& spec : CommandSpecs()) {
    const auto open = kWaiting.find(spec.name);
    if (open != kWaiting.end()) ++waiting;
    EXPECT_EQ(IsCommandBuilt(spec.id), open == kWaiting.end())
        << spec.name << (open == kWaiting.end() ? " should be built" : " is built: strike it from the list (" + open->second + ")");
  }
  EXPECT_EQ(waiting, kWaiting.size()) << "a name in the list is not a command type";
}

}  // namespace
}  // namespace kest
