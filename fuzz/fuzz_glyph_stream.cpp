// Reads the input as a stored glyph stream, appended twice to one word (the second time with
// DecorationBase past the first stream's decorations). A short or broken stream may only raise
// the player's own format error; whatever was read keeps every decoration counted by exactly
// the elements that use it. What loads writes, reads back and writes again to the same bytes.

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <variant>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "support/glyph_stream_fixture.h"
#include "text/glyph_stream.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Version 101 keeps compiled VARs, which 102 can not hold; otherwise the newest.
std::int32_t WritableVersion(const kest::TVxWord& word) {
  for (const kest::TWdElement& element : word.Elements())
    if (const auto* var = std::get_if<std::unique_ptr<kest::TWdOpeVar>>(&element))
      if ((*var)->expression.empty() && (*var)->compiled) return kest::kGlyphVarWaitVersion;
  return kest::kGlyphNewestVersion;
}

kest::Bytes Saved(const kest::TVxWord& word, std::int32_t version) {
  kest::ByteWriter out;
  kest::SaveGlyphStream(word, out, version);
  return out.Take();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  using kest::testing::GlyphFixtureStream;
  return {
      GlyphFixtureStream(0),
      GlyphFixtureStream(99),
      GlyphFixtureStream(100),
      GlyphFixtureStream(101),
      GlyphFixtureStream(kest::kGlyphNewestVersion),
      GlyphFixtureStream(kest::kGlyphNewestVersion, "<RUBY VALUE=\"る\">ルビ</RUBY><EVENT VALUE=\"\\\\\">"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kest::TVxWord word;
  kest::ByteReader in(kest::ByteSpan(data, size), "fuzz");
  try {
    kest::LoadGlyphStream(word, in, "glyphs");
    word.DecorationBase = static_cast<std::int32_t>(word.StreamDecorations.size());
    in.Seek(0);
    kest::LoadGlyphStream(word, in, "glyphs");
  } catch (const kest::FormatError&) {
    Check(kest::testing::DecorationCountsMatch(word));
    return 0;
  }
  Check(kest::testing::DecorationCountsMatch(word));

  const std::int32_t version = WritableVersion(word);
  const kest::Bytes first = Saved(word, version);
  kest::TVxWord again;
  kest::ByteReader back(first);
  kest::LoadGlyphStream(again, back, "saved");
  Check(back.AtEnd());
  Check(again.Elements().size() == word.Elements().size());
  Check(kest::testing::DecorationCountsMatch(again));
  Check(Saved(again, version) == first);
  return 0;
}
