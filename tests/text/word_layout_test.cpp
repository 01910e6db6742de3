#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "markup_support.h"
#include "text/vx_word.h"

namespace kest {
namespace {

// A picture of a fixed size with one frame.
class SizedImage : public WordImage {
 public:
  SizedImage(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  TCustomDIBX* Frame() override { return nullptr; }
  bool Animated() const override { return false; }
  void StartAnimation() override {}
  void StopAnimation() override {}
  bool Advance(std::int32_t) override { return false; }

 private:
  std::int32_t width_, height_;
};

struct Laid {
  TVxWord word;
  std::vector<TWdPage> pages;

  Laid(const std::string& utf8, std::int32_t width, std::int32_t page_height = 0, std::int32_t spacing = 0,
       std::int32_t size = 24) {
    word.DefaultSize = size;
    word.LayoutWidth = width;
    word.PageHeight = page_height;
    word.LineSpacing = spacing;
    word.Paging = page_height > 0;
    word.Images = [](const std::string& name) -> std::shared_ptr<WordImage> {
      if (name == "face40") return std::make_shared<SizedImage>(40, 40);
      return nullptr;
    };
    word.ParseMarkupSource(Sjis(utf8), 0);
    word.Layout(pages, 0);
  }

  // The row's characters in UTF-8 (others as nothing; an indent filler as "_").
  std::string RowText(const TWdRow& row) const {
    std::string text;
    for (const TWdCell& cell : row.cells) {
      if (cell.element == kNoElement) {
        text += "_";
        continue;
      }
      if (const auto* c = std::get_if<TWdChar>(&word.Elements()[cell.element]))
        text += cp932::ToUtf8Lenient(CodeBytes(c->code));
    }
    return text;
  }
  // Pages as "top:text" per row, rows joined by "|", pages by " / ".
  std::string Describe() const {
    std::string out;
    for (const TWdPage& page : pages) {
      if (!out.empty()) out += " / ";
      for (std::size_t r = 0; r < page.rows.size(); ++r) {
        if (r > 0) out += "|";
        out += std::to_string(page.rows[r].top) + ":" + RowText(page.rows[r]);
      }
    }
    return out;
  }
};

TEST(WordLayout, RowsWrapByTheBreakingRules) {
  struct Case {
    const char* markup;
    std::int32_t width;
    std::int32_t spacing;
    const char* rows;
  } cases[] = {
      // 240 wide at size 24 holds ten; the eleventh starts the next row below the spacing.
      {"あいうえおかきくけこさ", 240, 6, "0:あいうえおかきくけこ|30:さ"},
      // Closing punctuation never starts a row: it joins the character before it.
      {"あいうえおかきくけこ。", 240, 0, "0:あいうえおかきくけ|24:こ。"},
      {"あいうえおかきくけこ」", 240, 0, "0:あいうえおかきくけ|24:こ」"},
      // An opening bracket never ends a row: it moves on with what follows.
      {"あいうえおかきくけ「こ", 240, 0, "0:あいうえおかきくけ|24:「こ"},
      // An ASCII word longer than the row sits whole on a fresh row.
      {"あabcdefghijkl", 240, 0, "0:あ|24:abcdefghijkl"},
      // A blank stays with the word before it.
      {"あいうえおかきくab cd", 240, 0, "0:あいうえおかきく|24:ab cd"},
      // A run after INDENT that does not fit starts a row indented again.
      {"あい<INDENT>うえおかきくけこさしすせ", 240, 0, "0:あいうえおかきくけこ|24:_さしすせ"},
      {"あい<INDENT>う<UNDENT>えおかきくけこさしすせ", 240, 0, "0:あいうえおかきくけこ|24:さしすせ"},
      // Two line breaks in a row make an empty row of the default size.
      {"あ<BR><BR>い", 240, 0, "0:あ|24:|48:い"},
      // Without a width rows never wrap.
      {"あいうえおかきくけこさしすせそ", 0, 0, "0:あいうえおかきくけこさしすせそ"},
  };
  for (const Case& c : cases) {
    const Laid laid(c.markup, c.width, 0, c.spacing);
    EXPECT_EQ(laid.Describe(), c.rows) << c.markup;
  }
}

TEST(WordLayout, PagingMovesOverflowingRowsWhole) {
  struct Case {
    const char* markup;
    std::int32_t page_height;
    const char* pages;
  } cases[] = {
      // 50 high holds two rows of 24; the third moves to a new page.
      {"あいうえおかきくけこさしすせそたちつてとなに", 50, "0:あいうえおかきくけこ|24:さしすせそたちつてと / 0:なに"},
      // The first row of a page stays, however tall.
      {"<FONT SIZE=60>あ</FONT>い", 50, "0:あい"},
      // A row that grows past the page while it fills moves with what it held.
      {"あ<BR>い<FONT SIZE=40>う</FONT>", 50, "0:あ / 0:いう"},
      // CLEAR, and BR with CLEAR, start a page even when this one is not full.
      {"あ<CLEAR>い<BR CLEAR>う", 500, "0:あ / 0:い / 0:う"},
  };
  for (const Case& c : cases) {
    const Laid laid(c.markup, 240, c.page_height);
    EXPECT_EQ(laid.Describe(), c.pages) << c.markup;
  }
}

TEST(WordLayout, CellsAndBands) {
  {
    // Italic 20 takes cells 24 wide; with ruby, rows 30 high.
    const Laid laid("<FONT SIZE=20><I>あい</I></FONT><BR><FONT SIZE=20><I><RUBY VALUE=x>う</RUBY></I></FONT>", 240);
    const auto& rows = laid.pages.at(0).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[1].left, 24);
    EXPECT_EQ(rows[0].cells[1].width, 24);
    EXPECT_EQ(rows[1].height, 30);
  }
  {
    // 24-pixel text beside a 40-pixel image: the text's top is 8 when the image is centred, 16
    // when it rests on the baseline.
    const Laid centre("あ<IMG SRC=face40 ALIGN=CENTER>", 240);
    const auto& centred = centre.pages.at(0).rows.at(0);
    EXPECT_EQ(centred.cells[0].top, 8);
    EXPECT_EQ(centred.cells[1].top, 0);
    EXPECT_EQ(centred.height, 40);
    const Laid bottom("あ<IMG SRC=face40 ALIGN=BOTTOM>", 240);
    const auto& based = bottom.pages.at(0).rows.at(0);
    EXPECT_EQ(based.cells[0].top, 16);
    EXPECT_EQ(based.height, 40);
    // A missing picture takes no room.
    const Laid missing("あ<IMG SRC=gone ALIGN=BOTTOM>い", 240);
    EXPECT_EQ(missing.pages.at(0).rows.at(0).cells[2].left, 24);
    EXPECT_EQ(missing.pages.at(0).rows.at(0).height, 24);
  }
  {
    // Alignment places a complete row; a DIV before the row's text sets the row's alignment.
    const Laid right("<DIV ALIGN=RIGHT>あい</DIV>", 240);
    EXPECT_EQ(right.pages.at(0).rows.at(0).cells[0].left, 192);
    const Laid centre("<DIV ALIGN=CENTER>あい</DIV>", 240);
    EXPECT_EQ(centre.pages.at(0).rows.at(0).cells[0].left, 96);
    // Without a width the text takes the widest row's, and other rows align against it.
    const Laid unwrapped("あいうえ<BR><DIV ALIGN=RIGHT>あ</DIV>", 0);
    EXPECT_EQ(unwrapped.word.LayoutWidth, 96);
    EXPECT_EQ(unwrapped.pages.at(0).rows.at(1).cells[0].left, 72);
  }
  {
    // A page is as high as its lowest row; sizes share a baseline at the bottom of the band.
    const Laid laid("あ<FONT SIZE=36>い</FONT><BR>う", 240, 0, 4);
    const TWdPage& page = laid.pages.at(0);
    EXPECT_EQ(page.rows[0].cells[0].top, 12);
    EXPECT_EQ(page.rows[1].top, 40);
    EXPECT_EQ(page.height, 64);
  }
}

TEST(WordLayout, RangesAndClamps) {
  Laid laid("あい<BR>うえ", 240);
  // Laying out only the second row's elements makes a page of its own.
  std::vector<TWdPage> pages;
  laid.word.Layout(pages, 3);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].rows.size(), 1u);
  EXPECT_EQ(pages[0].rows[0].cells.size(), 2u);
  EXPECT_EQ(pages[0].rows[0].cells[0].element, 3u);
  // A range past the end lays out nothing.
  laid.word.Layout(pages, 99);
  EXPECT_EQ(pages.size(), 1u);
  // Sizes outside 0..8192 are held there.
  laid.word.LayoutWidth = 1 << 20;
  laid.word.LineSpacing = -5;
  laid.word.Layout(pages, 0);
  EXPECT_EQ(laid.word.LayoutWidth, kMaxTextArea);
  EXPECT_EQ(laid.word.LineSpacing, 0);
}

}  // namespace
}  // namespace kest
