#include "params/text_lines.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "params/custom_param.h"

namespace kest {

std::vector<std::string_view> SplitLineViews(std::string_view text) {
  if (const void* zero = std::memchr(text.data(), '\0', text.size()))
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  std::vector<std::string_view> lines;
  const char* at = text.data();
  const char* const end = at + text.size();
  // Each line ends at the next LF, or at a CR before it; memchr finds both quickly in long texts.
  // The LF found is kept while lines that end at a CR come before it, so a text of CRs alone is
  // still read once.
  const char* lf = nullptr;
  while (at < end) {
    if (!lf || lf < at) {
      lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (!lf) lf = end;
    }
    const auto* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lf - at)));
    const char* line_end = cr ? cr : lf;
    lines.emplace_back(at, static_cast<std::size_t>(line_end - at));
    if (cr) at = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
    else at = lf + 1;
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
