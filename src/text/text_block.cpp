/*
 * Routes a stored text block by its form. A glyph-stream header sends the bytes to the stream
 * loader; anything else is split into lines for ParseMarkup. SplitMarkup also keeps line starts,
 * so BlockOffset can map parser offsets back into the block.
 */
#include "text/text_block.h"

#include "core/byte_reader.h"
#include "text/glyph_stream.h"
#include "text/vx_word.h"

namespace kest {

bool IsGlyphStream(std::string_view block) {
  constexpr std::string_view kMagic = "VxWord";
  // The block needs the six-letter tag followed by three bytes, and each of those bytes must be
  // '0'..'9'.
  if (block.size() < kMagic.size() + 3 || !block.starts_with(kMagic)) return false;
  for (std::size_t i = kMagic.size(); i < kMagic.size() + 3; ++i)
    if (block[i] < '0' || block[i] > '9') return false;
  return true;
}

MarkupLines SplitMarkup(std::string_view block) {
  MarkupLines result;
  std::size_t start = 0;
  // The bytes CR and LF are never trail bytes of a double-byte character, so a byte scan is safe.
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] != '\r' && block[i] != '\n') continue;
    result.lines.emplace_back(block.substr(start, i - start));
    result.starts.push_back(start);
    // CR LF counts as one break, so "a\r\nb" gives lines "a" and "b" starting at 0 and 3.
    if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // An empty block still yields one empty line, and a break at the very end adds none.
  if (start < block.size() || result.lines.empty()) {
    result.lines.emplace_back(block.substr(start));
    result.starts.push_back(start);
  }
  return result;
}

std::size_t MarkupLines::BlockOffset(std::uint32_t joined_offset) const {
  std::size_t line_start = 0;  // in the joined lines
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t next = line_start + lines[k].size() + 1;
    // Each joined break counts one byte, and offsets past the end fall into the last line. With
    // lines "a" and "b" at 0 and 3, joined offset 2 maps to 3.
    if (joined_offset < next || k + 1 == lines.size()) return starts[k] + (joined_offset - line_start);
    line_start = next;
  }
  return joined_offset;
}

void ParseTextBlock(TVxWord& word, std::string_view block, std::int32_t text_delay, std::string_view stream_name) {
  if (IsGlyphStream(block)) {
    ByteReader in(ByteSpan(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()), std::string(stream_name));
    LoadGlyphStream(word, in, stream_name);
  } else {
    word.ParseMarkup(SplitMarkup(block).lines, text_delay);
  }
}

}  // namespace kest
