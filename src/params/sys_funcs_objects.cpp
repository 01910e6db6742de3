// The built-in functions that reach display objects by name. The objects live above this
// library; TSysFuncMan holds the seam to them (object_properties.h). Without it every function
// answers as for an object that does not exist.

#include <algorithm>

#include "core/cp932.h"
#include "params/object_properties.h"
#include "params/sys_func_man.h"
#include "params/text_lines.h"

namespace kest {

namespace {

TObjectProperties* ObjectsOf(const FunctionCall& call) { return call.functions.Objects(); }

// GetProp(object, id): the destination already has the type of the property asked for. An
// object that does not exist leaves it as it is.
void GetProp(const FunctionCall& call) {
  if (TObjectProperties* objects = ObjectsOf(call)) objects->ReadProperty(call.Str(0), call.Int(1), call.dest);
}

// SetProp(object, id, value): only the id's low byte counts; the result stays empty.
void SetProp(const FunctionCall& call) {
  if (TObjectProperties* objects = ObjectsOf(call)) objects->WriteProperty(call.Str(0), call.Int(1) & 0xFF, call.Arg(2));
}

// Exists(name): a name (not empty) that finds an object, the screens' names included.
void Exists(const FunctionCall& call) {
  TObjectProperties* objects = ObjectsOf(call);
  const std::string name = call.Str(0);
  call.ResultBool(objects && !name.empty() && objects->Exists(name));
}

// ListCompo(names [, kind [, parent]]): the number of objects of the kind (0 or 28 and above:
// every kind) under the parent; the variable takes their names ("" as a scalar for none).
void ListCompo(const FunctionCall& call) {
  TObjectProperties* objects = ObjectsOf(call);
  std::uint8_t kind = call.Has(1) ? static_cast<std::uint8_t>(call.Int(1) & 0xFF) : 0;
  if (kind >= 28) kind = 0;
  const std::optional<std::string> parent = call.Has(2) ? std::optional(call.Str(2)) : std::nullopt;
  const std::vector<std::string> names = objects ? objects->ListNames(kind, parent) : std::vector<std::string>();
  call.ResultInt(static_cast<std::int32_t>(names.size()));
  SetStringArray(call.Modifiable(0), names);
}

// ToClientX(object, x) and its kin: the coordinate less (or plus) the object's corner; the
// coordinate itself without the object. The answer keeps the low 32 bits.
template <bool ToClient, bool Vertical>
void Translate(const FunctionCall& call) {
  const std::int32_t value = call.Int(1);
  TObjectProperties* objects = ObjectsOf(call);
  const auto origin = objects ? objects->ScreenOrigin(call.Str(0)) : std::nullopt;
  if (!origin) return call.ResultInt(value);
  const std::int64_t corner = Vertical ? origin->second : origin->first;
  const std::int64_t moved = ToClient ? value - corner : value + corner;
  call.ResultInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(moved)));
}

std::string_view TrimmedText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// IndexOfMenu(object, text): the number of the first line of the object's text equal to the
// text without regard to case; -1 for none or without the object.
void IndexOfMenu(const FunctionCall& call) {
  TObjectProperties* objects = ObjectsOf(call);
  const std::optional<std::string> text = objects ? objects->Text(call.Str(0)) : std::nullopt;
  if (!text) return call.ResultInt(-1);
  const std::string wanted = call.Str(1);
  const std::vector<std::string_view> lines = SplitLineViews(TrimmedText(*text));
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](std::string_view line) { return cp932::SameText(line, wanted); });
  call.ResultInt(found == lines.end() ? -1 : static_cast<std::int32_t>(found - lines.begin()));
}

void InPrimary(const FunctionCall& call) {
  TObjectProperties* objects = ObjectsOf(call);
  const std::string name = call.Str(0);
  call.ResultBool(objects && !name.empty() && objects->InPrimary(name));
}

ItemRef ItemOf(const FunctionCall& call) {
  ItemRef item{call.Int(1), std::nullopt};
  if (call.Arg(1).ParamType() == PT_STR) item.text = call.Str(1);
  return item;
}

// GetCheck(object, item), GetEnabled and GetVisible: false outside the items or for other kinds.
template <ItemFlag Flag>
void GetItem(const FunctionCall& call) {
  TObjectProperties* objects = ObjectsOf(call);
  call.ResultBool(objects && objects->GetItemFlag(call.Str(0), Flag, ItemOf(call)).value_or(false));
}

template <ItemFlag Flag>
void SetItem(const FunctionCall& call) {
  if (TObjectProperties* objects = ObjectsOf(call)) objects->SetItemFlag(call.Str(0), Flag, ItemOf(call), call.Bool(2));
}

}  // namespace

void AddObjectFunctions(FunctionHandlers& handlers) {
  handlers[FN_GETPROP] = GetProp;
  handlers[FN_SETPROP] = SetProp;
  handlers[19] = Exists;
  handlers[24] = GetItem<ItemFlag::Checked>;
  handlers[25] = SetItem<ItemFlag::Checked>;
  handlers[32] = ListCompo;
  handlers[33] = Translate<true, false>;
  handlers[34] = Translate<true, true>;
  handlers[35] = Translate<false, false>;
  handlers[36] = Translate<false, true>;
  handlers[47] = IndexOfMenu;
  handlers[69] = InPrimary;
  handlers[131] = GetItem<ItemFlag::Enabled>;
  handlers[132] = SetItem<ItemFlag::Enabled>;
  handlers[140] = GetItem<ItemFlag::Visible>;
  handlers[141] = SetItem<ItemFlag::Visible>;
}

}  // namespace kest
