#pragma once
// The stored glyph stream: a word's decorations and elements as message data keeps them, read
// and appended to a TVxWord, and written back (for fixtures, tests and tools).
//
// Layout (little-endian; a string is an int32 length and its bytes):
//   optional header "VxWord" + three decimal digits, the version (none: version 0);
//   int32 decoration count, then per decoration its record (fields depend on the version);
//   int32 element count, then per element a kind byte and the kind's fields.
// docs/text.md lists every field and the version that brought it.

#include <cstdint>
#include <string_view>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "text/vx_word.h"

namespace kest {

// Versions from which fields changed or appeared.
inline constexpr std::int32_t kGlyphBorderWordVersion = 100;  // border as int32 (before: one byte, non-zero = 1)
inline constexpr std::int32_t kGlyphShadowVersion = 100;      // decoration shadow and shadow colour
inline constexpr std::int32_t kGlyphVarWaitVersion = 101;     // a VAR's wait and link
inline constexpr std::int32_t kGlyphVarTextVersion = 102;     // a VAR's expression text (before: compiled record)
inline constexpr std::int32_t kGlyphNewestVersion = 102;
inline constexpr std::size_t kGlyphHeaderSize = 9;

// Reads one glyph stream from `in` and appends its elements to `word`.
//
// Decorations: the stream's decorations are appended to word.StreamDecorations; a stored index
// plus word.DecorationBase picks one of them (an owner appending several streams sets
// DecorationBase to StreamDecorations.size() before each). Every character and VAR takes one
// count of its look from the word's pool; the stored reference counts are read and ignored, so
// the counts stay those of the elements that use a decoration.
//
// Looks are held to the caps of markup (kMaxMarkupSize and the others in vx_word.h): a size
// other than 0 within 1..256, a border or shadow other than -1 within 0..16, face names and
// ruby texts cut at whole characters. Alignment codes the elements do not know become LEFT for
// rows and BOTTOM for images, as in markup.
//
// Elements keep as `source_offset` the offset of their kind byte in `in`. A non-empty link gets a
// link number (consecutive linked elements with the same text share one). An event value whose
// first byte is 0x01 loses it and becomes an end event. Below version 102 a VAR carries its
// compiled expression, kept in `compiled` with an empty expression text.
//
// A count or length past the end, a decoration index outside the list and an unknown kind raise
// FormatError naming `stream_name` (or the reader's source when empty) and the offset in `in`.
// The elements read before the error stay, each holding its decoration; `in` is then left
// anywhere. On success `in` stands after the stream.
void LoadGlyphStream(TVxWord& word, ByteReader& in, std::string_view stream_name);

// Writes the word's elements as a glyph stream of `version` (0..999; 0 writes no header).
// Only the decorations the written elements use are stored, in first-use order, each with the
// number of its uses as reference count. What a VAR produced (its characters and line breaks) is
// not written. Below version 102 a VAR's text is written as its compiled record (an expression
// that does not compile as an empty record, which shows nothing, as the VAR itself would);
// from 102 on as its text. A VAR that holds only a compiled record (read from an old stream) can
// not be written at 102 or later and raises std::invalid_argument, as does a version outside
// 0..999. Older versions lose what they can not hold: below 100 a border becomes 0 or 1 and the
// shadow 0 with the default shadow colour; below 101 a VAR's wait and link.
void SaveGlyphStream(const TVxWord& word, ByteWriter& out, std::int32_t version);

}  // namespace kest
