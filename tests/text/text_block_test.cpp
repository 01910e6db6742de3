/*
 * Checks the helpers that prepare a raw block for the markup parser. IsGlyphStream accepts only a
 * block opening with VxWord and three digits. SplitMarkup cuts at CRLF, lone CR or lone LF,
 * recording each line's byte offset, and BlockOffset maps a parser offset back into the block.
 */
#include "text/text_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup_support.h"

namespace kest {
namespace {

TEST(TextBlock, GlyphStreamsBeginWithTheirHeader) {
  struct Case {
    std::string block;
    bool glyph_stream;
  } cases[] = {{"VxWord001\x01\x02", true}, {"VxWord123", true}, {"VxWord12", false}, {"VxWord1a3", false},
               {"vxword001", false},        {" VxWord001", false}, {"", false},       {"<B>VxWord001</B>", false}};
  for (const Case& c : cases) EXPECT_EQ(IsGlyphStream(c.block), c.glyph_stream) << c.block;
}

TEST(TextBlock, MarkupSplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string block;
    std::vector<std::string> lines;
    std::vector<std::size_t> starts;
  } cases[] = {
      {"a\r\nb", {"a", "b"}, {0, 3}},
      {"a\r\n", {"a"}, {0}},
      {"a\rb\nc", {"a", "b", "c"}, {0, 2, 4}},
      {"a\r\n\r\nb", {"a", "", "b"}, {0, 3, 5}},
      {"\r\n", {""}, {0}},
      {"", {""}, {0}},
      {Sjis("表\r\nソ"), {Sjis("表"), Sjis("ソ")}, {0, 4}},
  };
  for (const Case& c : cases) {
    const MarkupLines split = SplitMarkup(c.block);
    EXPECT_EQ(split.lines, c.lines) << testing::PrintToString(c.block);
    EXPECT_EQ(split.starts, c.starts) << testing::PrintToString(c.block);
  }
}

// The parser counts offsets in its lines joined by single CRs; the block's own offset of the
// faulty tag is found again whatever line ends the block used.
TEST(TextBlock, ParserOffsetsMapBackToTheBlock) {
  for (const std::string& block : {std::string("<A>"), std::string("ab\r\n<A>"), std::string("ab\ncd\r\n\r\nxy<A>"),
                                   Sjis("表示\r\nソース\r\n  <A>")}) {
    const MarkupLines split = SplitMarkup(block);
    TVxWord word;
    try {
      word.ParseMarkup(split.lines, 0);
      ADD_FAILURE() << "no error in " << testing::PrintToString(block);
    } catch (const MarkupError& error) {
      // For "ab\r\n<A>" the parser sees "ab\r<A>" and reports 3, which must map to the block's 4.
      EXPECT_EQ(split.BlockOffset(error.Offset()), block.find("<A")) << testing::PrintToString(block);
    }
  }
}

}  // namespace
}  // namespace kest
