/*
 * Runs built-in functions through a table of handlers indexed by function number, which the
 * families' Add*Functions fill in once, on first use. CallFunction wraps the destination, operands
 * and store in a FunctionCall, and the handler reads operands and writes its result into dest
 * through it. Literals a handler must change are cloned into the call's scratch list, which lives
 * only as long as that FunctionCall. Random and StepRandom share one seed, and EnterCalc must be
 * paired with LeaveCalc around each nested Calc.
 */
#include "params/sys_func_man.h"

#include <cmath>

#include "core/errors.h"
#include "core/text_format.h"
#include "params/messages.h"
#include "params/param_var.h"

namespace kest {

namespace {

// A function-local static, so the table is built once, on the first lookup, and then shared by
// every call.
const FunctionHandlers& Handlers() {
  static const FunctionHandlers handlers = [] {
    FunctionHandlers table{};
    AddStringFunctions(table);
    AddNumberFunctions(table);
    AddVariableFunctions(table);
    AddObjectFunctions(table);
    AddDateFunctions(table);
    AddTableFunctions(table);
    AddSystemFunctions(table);
    return table;
  }();
  return handlers;
}

}  // namespace

TCustomParam& FunctionCall::Variable(std::size_t i) const {
  // The operand must exist, be a reference and have a target; a literal or an unbound reference
  // raises the function's name followed by the not-found message.
  if (Has(i) && args[i]->IsReference() && static_cast<const TParamVar*>(args[i])->Target()) return *args[i];
  throw KestError(std::string(info.name) + Message(ParamsMessage::VariableNotFound));
}

TCustomParam& FunctionCall::Modifiable(std::size_t i) const {
  if (args[i]->IsReference()) return *args[i];
  // Clones a literal so the compiled expression's own value stays unchanged; the clone is owned by
  // scratch and dies with this FunctionCall.
  scratch.push_back(args[i]->Clone());
  return *scratch.back();
}

void FunctionCall::ResultFloat(long double value) const {
  if (!std::isfinite(value)) throw KestError(Message(ParamsMessage::InvalidFloat));
  dest.SetFloat(value);
}

// An entry that no family filled is a null pointer, so it counts as unavailable.
bool TSysFuncMan::IsAvailable(std::uint8_t number) { return number < kFunctionCount && Handlers()[number]; }

void TSysFuncMan::CallFunction(std::uint8_t number, TCustomParam& dest, std::span<TCustomParam* const> args,
                               TParamCollection& store) {
  if (number >= kFunctionCount) return;
  const FunctionInfo& info = kFunctions[number];
  Handlers()[number](FunctionCall{info, dest, args, store, *this, {}});
}

std::int32_t TSysFuncMan::Random(std::int32_t n) {
  // The new seed times n, as unsigned, keeps the upper 32 bits: a stepped seed of 0x80000000 with
  // n = 10 gives 5, so a positive n gives a result in 0 to n - 1.
  const std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * StepRandom();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product >> 32));
}

void TSysFuncMan::EnterCalc() {
  // The check comes before the increment, so a failing call leaves the depth unchanged and must
  // not be matched by LeaveCalc.
  if (calc_depth_ >= kMaxCalcDepth)
    throw KestError(FillMessage(Message(ParamsMessage::CalcTooDeep), {std::to_string(kMaxCalcDepth)}));
  ++calc_depth_;
}

}  // namespace kest
