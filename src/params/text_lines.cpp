#include "params/text_lines.h"

#include <algorithm>
#include <climits>

#include "params/custom_param.h"

namespace kest {

std::vector<std::string_view> SplitLineViews(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  const std::vector<std::string_view> views = SplitLineViews(text);
  return {views.begin(), views.end()};
}

void SetOneDimension(TCustomParam& value, std::int64_t size) {
  const std::int32_t sizes[] = {static_cast<std::int32_t>(std::clamp<std::int64_t>(size, INT32_MIN, INT32_MAX))};
  value.SetDims(sizes);
}

void SetStringArray(TCustomParam& value, const std::vector<std::string>& pieces) {
  if (pieces.empty()) {
    value.ClearDims();  // whole-value, also through a reference, so the variable ends a scalar
    return value.SetStr("");
  }
  SetOneDimension(value, static_cast<std::int64_t>(pieces.size()));
  for (std::size_t i = 0; i < pieces.size(); ++i) value.SetStrAt(static_cast<std::int32_t>(i), pieces[i]);
}

}  // namespace kest
