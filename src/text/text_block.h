#pragma once
// The text block a message command stores: either message markup, its lines joined by CR LF,
// or a stored glyph stream (the elements themselves), which begins with "VxWord" and three
// decimal digits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

bool IsGlyphStream(std::string_view block);

// Markup split into the lines the parser takes. CR LF, a lone CR and a lone LF each end a line;
// a break at the very end starts no empty line after it.
struct MarkupLines {
  std::vector<std::string> lines;
  std::vector<std::size_t> starts;  // where each line begins in the block

  // The offset in the block of an offset into the lines joined by single carriage returns, as
  // the parser counts them (MarkupError::Offset).
  std::size_t BlockOffset(std::uint32_t joined_offset) const;
};

MarkupLines SplitMarkup(std::string_view block);

class TVxWord;

// Appends the elements of a stored text block to the word: a glyph stream read as stored, or
// markup parsed with `text_delay` as the wait of each character. Raises MarkupError or
// FormatError (naming `stream_name`) on bad content; the elements before the fault remain.
void ParseTextBlock(TVxWord& word, std::string_view block, std::int32_t text_delay, std::string_view stream_name);

}  // namespace kest
