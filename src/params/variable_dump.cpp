/*
 * Walks the collection in order, skips the system items, and builds one DumpedVariable from each
 * of the others: its name, a scope word, a type word and a value text, all converted to one-line
 * UTF-8. The type and the text are taken from the value after Resolved(). The list is then sorted
 * by name.
 */
#include "params/variable_dump.h"

#include <algorithm>

#include "core/cp932.h"
#include "params/param_collection.h"

namespace kest {

namespace {

// The checks go in order, so a status item reads as status even if it is also local; auto means an
// owner depth of zero or more.
std::string ScopeName(const TParamCollectionItem& item) {
  if (item.is_status) return "status";
  if (item.is_local) return "local";
  if (item.owner_depth >= 0) return "auto";
  return "global";
}

std::string TypeName(ParamTypeCode type) {
  switch (type) {
    case PT_INT: return "int";
    case PT_FLOAT: return "float";
    case PT_BOOL: return "bool";
    case PT_STR: return "str";
    default: return "none";
  }
}

std::string ValueText(const TCustomParam& value) {
  // One element in one dimension reads as a scalar: the player cannot tell them apart.
  if (value.DimCount() <= 1 && value.Count() == 1) return cp932::ToUtf8OneLine(value.AsStr());
  std::string text = "[";
  // Every element goes through GetStrAt, so each type prints as its string form. An array with no
  // elements prints as [].
  for (std::int32_t i = 0; i < value.Count(); ++i) {
    if (i > 0) text += ',';
    text += cp932::ToUtf8OneLine(value.GetStrAt(i));
  }
  return text + "]";
}

}  // namespace

std::vector<DumpedVariable> DumpedVariables(const TParamCollection& params) {
  std::vector<DumpedVariable> variables;
  for (std::size_t i = 0; i < params.Count(); ++i) {
    const TParamCollectionItem& item = params[i];
    if (item.IsSystem()) continue;
    const TCustomParam& value = item.Value().Resolved();
    variables.push_back(
        {cp932::ToUtf8OneLine(item.Name()), ScopeName(item), TypeName(value.ParamType()), ValueText(value)});
  }
  // Names compare bytewise after conversion to UTF-8, and equal names keep their order in the
  // collection.
  std::stable_sort(variables.begin(), variables.end(),
                   [](const DumpedVariable& a, const DumpedVariable& b) { return a.name < b.name; });
  return variables;
}

}  // namespace kest
