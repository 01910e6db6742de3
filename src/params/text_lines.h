#pragma once
// Lines and arrays of text, as several built-in functions take and give them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

class TCustomParam;

// The lines of a text: a line ends at CR, LF or CR LF; a break at the very end adds no empty
// line; an empty text has none; a zero byte ends the text. The views point into `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);
std::vector<std::string> SplitLines(std::string_view text);

// value := a one-dimensional array of `size` elements.
void SetOneDimension(TCustomParam& value, std::int64_t size);
// value := an array of the strings (SetDims([n]) then SetStrAt), or "" as a scalar when there are
// none.
void SetStringArray(TCustomParam& value, const std::vector<std::string>& pieces);

}  // namespace kest
