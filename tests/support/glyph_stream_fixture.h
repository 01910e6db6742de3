#pragma once
// Message text for glyph stream tests and fuzz seeds: markup that makes every stored element
// kind, with looks that differ in every decoration field, written as a glyph stream by the
// project's writer. And the check that a word's decoration counts are those of its elements.

#include <map>
#include <string>
#include <variant>

#include "core/byte_writer.h"
#include "core/cp932.h"
#include "text/glyph_stream.h"
#include "text/vx_word.h"

namespace kest::testing {

// UTF-8; every kind: characters in several looks (size, colours, face, border, shadow, style,
// no-break, ruby), a link over several characters, waits, alignment, indent and undent, line
// and page breaks, plain and end events, an expression field with its own look, link and wait,
// and a linked image.
inline constexpr const char* kGlyphFixtureMarkup =
    "<DIV ALIGN=CENTER><A HREF=\"http://x/\"><FONT SIZE=20 COLOR=#FF0000 BCOLOR=#00FF00 SCOLOR=#0000FF "
    "NAME=\"ＭＳ 明朝\" BORDER=3 SHADOW=2>リンク</FONT></A></DIV>"
    "<INDENT><WAIT VALUE=40><B><I>太字</I></B></WAIT><UNDENT><BR>"
    "<NOBR><RUBY VALUE=\"かんじ\">漢字</RUBY></NOBR><BR CLEAR>"
    "<EVENT VALUE=ev1><EVENT VALUE=ev2 END>"
    "<A HREF=v><WAIT VALUE=25><FONT BORDER=1 SIZE=16><VAR NAME=\"n * 2\"></FONT></WAIT></A>"
    "<A HREF=pic><IMG SRC=face.png ALIGN=TOP></A>a b<CLEAR><DIV ALIGN=RIGHT>z";

inline void ParseGlyphFixture(TVxWord& word, const char* utf8_markup = kGlyphFixtureMarkup) {
  word.ParseMarkupSource(cp932::FromUtf8(utf8_markup), 10);
}

inline Bytes GlyphFixtureStream(std::int32_t version, const char* utf8_markup = kGlyphFixtureMarkup) {
  TVxWord word;
  ParseGlyphFixture(word, utf8_markup);
  ByteWriter out;
  SaveGlyphStream(word, out, version);
  return out.Take();
}

// Every decoration in the pool is used, and its count is the number of characters and VARs
// that use it.
inline bool DecorationCountsMatch(const TVxWord& word) {
  std::map<TDecorateList::Index, std::int32_t> uses;
  for (const TWdElement& element : word.Elements()) {
    if (const auto* character = std::get_if<TWdChar>(&element)) ++uses[character->decoration];
    if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) ++uses[(*var)->decoration];
  }
  const TDecorateList& pool = word.Decorations();
  if (uses.size() != pool.Count()) return false;
  for (const auto& [index, count] : uses)
    if (!pool.InUse(index) || pool[index].ref_count != count) return false;
  return true;
}

}  // namespace kest::testing
