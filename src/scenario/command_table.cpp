// The behaviour table: one row per command type, filled in by the command families. A row no
// family fills moves on and raises "<Name>: not available yet", which the interpreter swallows
// and logs like any command error.

#include <algorithm>
#include <string_view>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "params/kest_parser.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/command_run.h"
#include "scenario/messages.h"

namespace kest {

namespace {

// IsCommandBuilt tells built rows from unbuilt ones by comparing against this function's address,
// so a family must replace execute for its command to count as built.
void NotAvailable(ExecContext& context) {
  context.Advance();
  RaiseNotAvailable(context.command);
}

// Every row starts with this execute, no begin or new_run, and YieldRule::Never; the families then
// assign whole rows, so a later family that sets the same type id replaces the earlier row.
CommandBehaviors BuildTable() {
  CommandBehaviors table{};
  for (CommandBehavior& behavior : table) behavior.execute = NotAvailable;
  AddFlowCommands(table);
  AddValueCommands(table);
  AddObjectCommands(table);
  AddCabinetCommands(table);
  AddMediaCommands(table);
  AddScreenCommands(table);
  AddMessageCommands(table);
  return table;
}

constexpr char kStateSignature[] = "kest";
constexpr std::int32_t kStateVersion = 100;

}  // namespace

const CommandBehavior& BehaviorOf(std::uint8_t command_type) {
  // The table is built once, on the first call; at() throws std::out_of_range for an id of
  // kCommandTypeCount or more.
  static const CommandBehaviors table = BuildTable();
  return table.at(command_type);  // TCommand refuses types outside the table
}

bool IsCommandBuilt(std::uint8_t command_type) { return BehaviorOf(command_type).execute != NotAvailable; }

void RaiseNotAvailable(const TCommand& command) {
  throw KestError(FillMessage(Message(ScenarioMessage::NotAvailableYet), {command.Spec().name}));
}

// The expression runs against the interpreter's variables and functions; whatever it yields is
// read back from the expression itself.
const TCustomParam* ExecContext::Run(TKestParser& expression) const {
  expression.Execute(call_man.Params(), call_man.Functions());
  return expression.Result();
}

const TCustomParam* ExecContext::Evaluate(TCommand& other, std::size_t field) const {
  // Three cases give none: an index past the command's fields, a field marked absent, or a field
  // without an expression; IntOr, StrOr and BoolOr then return their fallbacks.
  if (field >= other.Fields.size()) return nullptr;
  CommandField& slot = other.Fields[field];
  if (!slot.present || !slot.expression) return nullptr;
  return Run(*slot.expression);
}

bool ExecContext::Condition(TCommand& other, std::size_t field) const {
  const TCustomParam* result = Evaluate(other, field);
  // A field with no result reads as false.
  return result && result->AsBool();
}

std::int32_t ExecContext::IntOr(std::size_t field, std::int32_t fallback) const {
  const TCustomParam* result = Evaluate(field);
  return result ? result->AsInt() : fallback;
}

std::string ExecContext::StrOr(std::size_t field, const std::string& fallback) const {
  const TCustomParam* result = Evaluate(field);
  return result ? result->AsStr() : fallback;
}

bool ExecContext::BoolOr(std::size_t field, bool fallback) const {
  const TCustomParam* result = Evaluate(field);
  return result ? result->AsBool() : fallback;
}

Bytes SaveCommandState(const TCommandRun& run) {
  ByteWriter out;
  // Signature and version make the seven bytes "kest100" that LoadCommandState checks for.
  out.Raw(std::string(kStateSignature) + std::to_string(kStateVersion));
  run.SaveState(out);
  return out.Take();
}

std::unique_ptr<TCommandRun> LoadCommandState(const CommandBehavior& behavior, ByteReader& in) {
  // A behaviour without new_run returns none and reads nothing from the stream.
  if (!behavior.new_run) return nullptr;
  // "kest" and three digits give the block's version; anything else is a block of version 0
  // whose fields start at its first byte.
  std::int32_t version = 0;
  const std::size_t at = in.Position();
  // For example, "kest100" gives 1*100 + 0*10 + 0 = 100; "kestab1", or a block under seven bytes,
  // is version 0, and the reader is moved back to where the block starts.
  if (in.Remaining() >= 7) {
    const std::string head = in.Chars(7);
    const bool versioned = std::string_view(head).substr(0, 4) == kStateSignature &&
                           std::all_of(head.begin() + 4, head.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (versioned)
      version = (head[4] - '0') * 100 + (head[5] - '0') * 10 + (head[6] - '0');
    else
      in.Seek(at);
  }
  std::unique_ptr<TCommandRun> run = behavior.new_run();
  // The run is made before reading, so fields the block's version lacks keep the run's defaults.
  run->LoadState(in, version);
  return run;
}

std::unique_ptr<TCommandRun> LoadCommandState(const CommandBehavior& behavior, ByteSpan state) {
  ByteReader in(state, "command state");
  return LoadCommandState(behavior, in);
}

}  // namespace kest
