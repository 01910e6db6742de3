// The variable and array functions, and Calc. A "variable argument" is an operand naming a
// variable; the four functions that insist on one (GetArraySize, SetArray, FillMem, CopyMem)
// fail without it, the others work on whatever they are given (a literal then changes only a
// scratch copy).

#include <algorithm>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "params/param_collection.h"
#include "params/sys_func_man.h"
#include "params/text_lines.h"

namespace kest {

namespace {

// Element `to` of `target` := element `from` of `source`, read and written in the target's type.
void CopyElement(TCustomParam& target, std::int32_t to, const TCustomParam& source, std::int32_t from) {
  // The source is read with the getter of the target's type, not its own. Any target type other
  // than int, float and bool takes the string accessors.
  switch (target.ParamType()) {
    case PT_INT: target.SetIntAt(to, source.GetIntAt(from)); break;
    case PT_FLOAT: target.SetFloatAt(to, source.GetFloatAt(from)); break;
    case PT_BOOL: target.SetBoolAt(to, source.GetBoolAt(from)); break;
    default: target.SetStrAt(to, source.GetStrAt(from)); break;
  }
}

void GetArraySize(const FunctionCall& call) {
  TCustomParam& value = call.Variable(0);
  if (!call.Has(1)) return call.ResultInt(value.Count());
  // Argument d counts dimensions from the last one: with three dimensions, 0 asks for DimSize(2)
  // and 2 asks for DimSize(0). The subtraction is done in 64 bits and clamped, so an extreme
  // argument such as INT32_MIN cannot overflow. An index outside 0 to DimCount-1 still reaches
  // DimSize unchanged.
  call.ResultInt(value.DimSize(static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(value.DimCount()) - 1 - call.Int(1), INT32_MIN, INT32_MAX))));
}

void SetArray(const FunctionCall& call) {
  TCustomParam& value = call.Variable(0);
  std::vector<std::int32_t> sizes;
  // Every argument after the variable is the size of one dimension, in order. With only the
  // variable, SetDims gets an empty list.
  for (std::size_t i = 1; i < call.args.size(); ++i) sizes.push_back(call.Int(i));
  value.SetDims(sizes);
}

void FillMem(const FunctionCall& call) {
  TCustomParam& value = call.Variable(0);
  // The fill value is read in the variable's own type; a variable of any other type is left
  // unchanged.
  switch (value.ParamType()) {
    case PT_INT: value.FillInt(call.Int(1)); break;
    case PT_FLOAT: value.FillFloat(call.Float(1)); break;
    case PT_BOOL: value.FillBool(call.Bool(1)); break;
    case PT_STR: value.FillStr(call.Str(1)); break;
    default: break;
  }
}

void CopyMem(const FunctionCall& call) {
  TCustomParam& target = call.Variable(0);
  // Argument 1 is taken through Variable too, so the source must also name a variable.
  target.CopyMem(call.Variable(1));
}

void ArrayToString(const FunctionCall& call) {
  const TCustomParam& value = call.Arg(0);
  // The separator goes between elements, never after the last one, and defaults to CR LF. An array
  // with no elements gives "".
  const std::string separator = call.Has(1) ? call.Str(1) : std::string("\r\n");
  std::string text;
  for (std::int32_t i = 0; i < value.Count(); ++i) {
    if (i) text += separator;
    text += value.GetStrAt(i);
  }
  call.ResultStr(text);
}

// Every byte of the separator is a delimiter; a byte that is the second of a double-byte
// character never is. Empty pieces between delimiters stay; a delimiter at the end adds none.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty text gives no piece at all, not one empty piece; an empty separator gives the whole
  // text as one piece.
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); i += cp932::CharLength(text, i)) {
    if (cp932::CharLength(text, i) != 1 || separator.find(text[i]) == std::string_view::npos) continue;
    pieces.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  // Example: "a,,b," with "," gives "a" at index 1, "" at index 2 and "b" at index 4; start is
  // then 5, the text's size, so nothing is added.
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

void StringToArray(const FunctionCall& call) {
  const std::string text = call.Str(0);
  const std::string separator = call.Has(2) ? call.Str(2) : std::string("\r\n");
  // Only the exact default CR LF goes through SplitLines, which also breaks at a lone CR or LF.
  // Any other separator, even "\n", is split byte by byte by SplitAt.
  SetStringArray(call.Modifiable(1), separator == "\r\n" ? SplitLines(text) : SplitAt(text, separator));
}

void IndexOfStr(const FunctionCall& call) {
  // Case is matched exactly unless argument 2 is given and false; partial matching is used only
  // when argument 3 is given and true.
  const CaseSensitivity sensitivity =
      !call.Has(2) || call.Bool(2) ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  const MatchMode mode = call.Has(3) && call.Bool(3) ? MatchMode::Partial : MatchMode::Whole;
  call.ResultInt(call.Arg(0).IndexOf(call.Str(1), sensitivity, mode));
}

void SortStr(const FunctionCall& call) {
  TCustomParam& value = call.Modifiable(0);
  std::vector<std::string> elements;
  for (std::int32_t i = 0; i < value.Count(); ++i) elements.push_back(value.GetStrAt(i));
  // Elements are read as strings, sorted with cp932::CompareText and written back as strings into
  // the same positions. The stable sort keeps equal elements in their old order.
  std::stable_sort(elements.begin(), elements.end(),
                   [](const std::string& a, const std::string& b) { return cp932::CompareText(a, b) < 0; });
  for (std::size_t i = 0; i < elements.size(); ++i) value.SetStrAt(static_cast<std::int32_t>(i), elements[i]);
}

void VarExists(const FunctionCall& call) { call.ResultBool(call.store.Find(call.Str(0)) != nullptr); }

void AddArray(const FunctionCall& call) {
  TCustomParam& target = call.Modifiable(0);
  const TCustomParam& source = call.Arg(1);
  const std::int32_t a = target.Count(), b = source.Count();
  // Only values with fewer than two dimensions are joined. Otherwise nothing changes and the
  // answer is the old count.
  if (target.DimCount() >= 2 || source.DimCount() >= 2) return call.ResultInt(a);
  // Example: a target of 3 and a source of 2 give 5 elements, and source elements 0 and 1 land at
  // 3 and 4. The sum is formed in 64 bits and clamped by SetOneDimension.
  SetOneDimension(target, static_cast<std::int64_t>(a) + b);
  for (std::int32_t i = 0; i < b; ++i) CopyElement(target, a + i, source, i);
  call.ResultInt(a + b);
}

void InsertArray(const FunctionCall& call) {
  TCustomParam& target = call.Modifiable(0);
  const TCustomParam& source = call.Arg(2);
  const std::int32_t a = target.Count(), c = source.Count();
  if (target.DimCount() >= 2 || source.DimCount() >= 2) return call.ResultInt(a);
  // A position past the end appends and a negative one prepends.
  const std::int32_t position = std::clamp(call.Int(1), 0, a);
  SetOneDimension(target, static_cast<std::int64_t>(a) + c);
  // Source and target are the same array here, so moving the top first keeps each element from
  // being overwritten before it is moved. Example: with a=3, position 1 and c=2, elements 2 and 1
  // go to 4 and 3, then the source fills 1 and 2.
  for (std::int32_t i = a - 1; i >= position; --i) CopyElement(target, i + c, target, i);  // highest first
  for (std::int32_t i = 0; i < c; ++i) CopyElement(target, position + i, source, i);
  call.ResultInt(a + c);
}

void DeleteArray(const FunctionCall& call) {
  TCustomParam& target = call.Modifiable(0);
  const std::int32_t a = target.Count();
  if (target.DimCount() >= 2) return call.ResultInt(a);
  const std::int32_t position = std::clamp(call.Int(1), 0, std::max(a - 1, 0));
  // The count is capped at the elements from the position to the end. On an empty array the
  // position is 0 and the count cannot exceed 0.
  const std::int32_t count = std::min(call.Int(2), a - position);
  if (count < 0) return call.ResultInt(a);  // a negative count changes nothing
  // Example: with a=5, position 1 and count 2, elements 3 and 4 slide to 1 and 2, and the size
  // becomes 3.
  for (std::int32_t i = position + count; i < a; ++i) CopyElement(target, i - count, target, i);  // lowest first
  SetOneDimension(target, static_cast<std::int64_t>(a) - count);  // deleting all fails here, after the moves
  call.ResultInt(a - count);
}

void CopyArray(const FunctionCall& call) {
  TCustomParam& target = call.Modifiable(0);
  const TCustomParam& source = call.Arg(1);
  std::vector<std::int32_t> shape(static_cast<std::size_t>(std::max(source.DimCount(), 0)));
  for (std::size_t d = 0; d < shape.size(); ++d) shape[d] = source.DimSize(static_cast<std::int32_t>(d));
  // The target takes the source's shape dimension by dimension. A source without dimensions gives
  // an empty shape.
  target.SetDims(shape);
  const std::int32_t count = std::min(source.Count(), target.Count());
  // Elements are copied in flat index order as far as both counts reach, each converted to the
  // target's type by CopyElement.
  for (std::int32_t i = 0; i < count; ++i) CopyElement(target, i, source, i);
  call.ResultBool(true);
}

void AssignTemp(const FunctionCall& call) {
  const std::string name = call.Str(0);
  // Only a name the store already has is accepted; the name itself, not its value, is kept as
  // temp_name.
  if (name.empty() || !call.store.Find(name)) return call.ResultBool(false);
  call.store.Values().temp_name = name;
  call.ResultBool(true);
}

void GetVarType(const FunctionCall& call) { call.ResultInt(call.Arg(0).ParamType()); }

void Calc(const FunctionCall& call) {
  std::string text = call.Str(0);
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  // A text of only bytes up to 32 does nothing and leaves the result unset.
  if (begin == end) return;
  call.functions.EnterCalc();
  // LeaveCalc runs from the destructor, so EnterCalc is matched even when compiling or running
  // exits by an exception.
  struct Leave {
    TSysFuncMan& functions;
    ~Leave() { functions.LeaveCalc(); }
  } leave{call.functions};
  // Compiled and stored exactly as a page stores an expression, then loaded and run; compile
  // errors reach the calling expression, errors of the run stay inside it.
  CompileExpressionToRun(std::string_view(text).substr(begin, end - begin), "Calc")
      ->Execute(call.store, call.functions);
  // True is set only once the run has returned.
  call.ResultBool(true);
}

}  // namespace

void AddVariableFunctions(FunctionHandlers& handlers) {
  handlers[4] = GetArraySize;
  handlers[21] = SetArray;
  handlers[22] = FillMem;
  handlers[23] = CopyMem;
  handlers[28] = ArrayToString;
  handlers[29] = StringToArray;
  handlers[30] = IndexOfStr;
  handlers[31] = SortStr;
  handlers[50] = VarExists;
  handlers[66] = AddArray;
  handlers[67] = InsertArray;
  handlers[68] = DeleteArray;
  handlers[70] = CopyArray;
  handlers[84] = AssignTemp;
  handlers[130] = GetVarType;
  handlers[136] = Calc;
}

}  // namespace kest
