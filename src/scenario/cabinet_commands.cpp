// SaveCabinet and LoadCabinet: objects put away into a cabinet, an invisible object on the
// first screen that keeps its children out of the scene (they neither draw, update nor idle),
// and brought back to the back screen later. Fields: the properties (only PR_NAME is read),
// the mode (TRUE: every child but those named), the names.

#include <string>
#include <vector>

#include "params/kest_parser.h"
#include "scenario/command.h"
#include "scenario/command_run.h"
#include "scenario/object_access.h"
#include "scenario/page.h"
#include "scenario/scene.h"
#include "scenario/call_man.h"

namespace kest {

namespace {

constexpr std::size_t kNameProperty = 0;  // PR_NAME
enum CabinetField : std::size_t { kProperties, kMode, kNames };

CabinetSelection Selection(ExecContext& context) {
  CabinetSelection selection;
  const auto& slots = context.command.Fields[kProperties].properties;
  if (kNameProperty < slots.size() && slots[kNameProperty])
    if (const TCustomParam* name = context.Run(*slots[kNameProperty])) selection.cabinet = name->AsStr();
  selection.all_but_named = context.BoolOr(kMode, false);
  for (const auto& expression : context.command.Fields[kNames].list) {
    if (!expression) continue;
    if (const TCustomParam* result = context.Run(*expression)) selection.names.push_back(result->AsStr());
  }
  return selection;
}

TObjectAccess& ObjectsOf(ExecContext& context) {
  TObjectAccess* objects = context.call_man.Scene().Objects();
  if (!objects) RaiseNotAvailable(context.command);
  return *objects;
}

void ExecuteSaveCabinet(ExecContext& context) {
  context.Advance();
  ObjectsOf(context).SaveCabinet(Selection(context));
}

void ExecuteLoadCabinet(ExecContext& context) {
  context.Advance();
  ObjectsOf(context).LoadCabinet(Selection(context));
}

}  // namespace

void AddCabinetCommands(CommandBehaviors& table) {
  table[FindCommandSpec("SaveCabinet")->id] = {.execute = ExecuteSaveCabinet};
  table[FindCommandSpec("LoadCabinet")->id] = {.execute = ExecuteLoadCabinet};
}

}  // namespace kest
