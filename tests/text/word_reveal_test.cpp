#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "markup_support.h"
#include "render/dibx.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "text/vx_word.h"

namespace kest {
namespace {

constexpr std::int32_t kFrameMs = 16;

// A word over the fake glyphs, laid out 240 wide at size 24 into pages 100 high, drawing onto a
// 32-bit target.
struct Shown {
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  TDIBX target{240, 100, 32};
  TVxWord word;
  std::vector<TWdPage> pages;
  std::vector<std::string> events;

  explicit Shown(const std::string& utf8, std::int32_t text_delay = 0, std::int32_t speed = 256,
                 std::int32_t fade_time = 1) {
    word.DefaultSize = 24;
    word.LayoutWidth = 240;
    word.PageHeight = 100;
    word.Speed = speed;
    word.FadeTime = fade_time;
    word.EventsEnabled = true;
    word.Glyphs = &glyphs;
    word.Target = &target;
    word.DrawRect = {0, 0, 240, 100};
    word.EventHandler = [this](const std::string& value) { events.push_back(value); };
    word.Evaluate = [](const TWdOpeVar& var) -> std::optional<std::string> {
      if (var.expression == "count") return std::string("12");
      if (var.expression == "two") return std::string("a\rb");
      return std::nullopt;
    };
    word.ParseMarkupSource(Sjis(utf8), text_delay);
    word.Expand(0);
    word.Layout(pages, 0);
    word.ResetReveal(Page());
    word.RenderPage(Page());
  }
  TWdPage& Page() { return pages.at(0); }
  // Cells of the first row in order, characters only.
  std::vector<const TWdCell*> Characters() {
    std::vector<const TWdCell*> cells;
    for (const TWdRow& row : Page().rows)
      for (const TWdCell& cell : row.cells)
        if (cell.element != kNoElement && std::holds_alternative<TWdChar>(word.Elements()[cell.element]))
          cells.push_back(&cell);
    return cells;
  }
  // The frame at which each character first became visible, stepping until all are.
  std::vector<int> FirstVisibleFrames(int frames) {
    std::vector<int> first(Characters().size(), -1);
    for (int frame = 0; frame < frames; ++frame) {
      word.RevealStep(Page(), kFrameMs);
      const auto cells = Characters();
      for (std::size_t i = 0; i < cells.size(); ++i)
        if (first[i] < 0 && cells[i]->fading + cells[i]->opacity > 0) first[i] = frame;
    }
    return first;
  }
};

TEST(WordReveal, WaitsAndSpeed) {
  {
    // Speed 256 and 50 ms per character at 16 ms frames: one about every 50 ms, after the frame
    // of delay that fading begins with.
    Shown shown("あいうえおかきくけこ", 50);
    EXPECT_EQ(shown.FirstVisibleFrames(40), (std::vector<int>{1, 5, 8, 11, 14, 17, 20, 23, 26, 30}));
  }
  {
    // Speed 0 shows the whole page in one frame.
    Shown shown("あいうえおかきくけこ", 50, 0);
    EXPECT_EQ(shown.FirstVisibleFrames(3), (std::vector<int>(10, 1)));
  }
  for (const std::int32_t speed : {0, 256, 1024}) {
    // A negative wait is a pause in milliseconds whatever the speed: 100 ms is 7 frames of 16.
    Shown shown("あ<WAIT VALUE=-100>い</WAIT>う", 0, speed);
    const std::vector<int> first = shown.FirstVisibleFrames(20);
    EXPECT_EQ(first[2] - first[1], 7) << speed;
  }
  {
    // Waits times speed do not overflow: a huge wait holds the reveal, it does not release it.
    Shown shown("<WAIT VALUE=2147483647>あい</WAIT>", 0, 1 << 30);
    const std::vector<int> first = shown.FirstVisibleFrames(10);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], -1);
  }
}

TEST(WordReveal, FadeInSteps) {
  Shown shown("あ", 0, 256, 160);
  std::vector<int> opacity;
  for (int frame = 0; frame < 13; ++frame) {
    shown.word.RevealStep(shown.Page(), kFrameMs);
    opacity.push_back(shown.Characters()[0]->opacity);
  }
  // Frame 0 is the fade's delay; the character is taken at frame 1 and then gains 4096 / 160 a
  // frame, the remainders carried.
  EXPECT_EQ(opacity, (std::vector<int>{0, 0, 25, 51, 76, 102, 128, 153, 179, 204, 230, 255, 255}));
  EXPECT_FALSE(shown.word.IsRevealing(shown.Page()));
}

TEST(WordReveal, EventsFireTogetherAfterTheFade) {
  Shown shown("あ<EVENT VALUE=one><EVENT VALUE=two>い<EVENT VALUE=three END><EVENT VALUE=four>う", 0, 256, 32);
  std::vector<std::vector<std::string>> by_frame;
  for (int frame = 0; frame < 12; ++frame) {
    shown.events.clear();
    shown.word.RevealStep(shown.Page(), kFrameMs);
    by_frame.push_back(shown.events);
  }
  // "あ" fades for two frames; both events then reach the handler in one step, in order.
  EXPECT_EQ(by_frame[1], (std::vector<std::string>{}));
  EXPECT_EQ(by_frame[3], (std::vector<std::string>{"one", "two"}));
  // An end event stops the step: "four" fires on its own later.
  std::vector<std::string> all;
  for (const auto& fired : by_frame) all.insert(all.end(), fired.begin(), fired.end());
  EXPECT_EQ(all, (std::vector<std::string>{"one", "two", "three", "four"}));
  int three = -1, four = -1;
  for (int frame = 0; frame < 12; ++frame) {
    if (!by_frame[frame].empty() && by_frame[frame][0] == "three") three = frame;
    if (!by_frame[frame].empty() && by_frame[frame].back() == "four") four = frame;
  }
  EXPECT_LT(three, four);
}

TEST(WordReveal, RevealedTextAndTheCursor) {
  Shown shown("あ<IMG SRC=gone>b", 0, 0);
  shown.word.RevealStep(shown.Page(), kFrameMs);
  const RevealResult step = shown.word.RevealStep(shown.Page(), kFrameMs);
  EXPECT_EQ(step.text, Sjis("あ*b"));
  // Nothing remains: the cursor stands after the last element.
  EXPECT_EQ(shown.word.CursorX, 48);
  EXPECT_EQ(shown.word.CursorHeight, 24);
  bool finished = false;
  for (int frame = 0; frame < 3; ++frame) finished |= shown.word.RevealStep(shown.Page(), kFrameMs).finished_now;
  EXPECT_TRUE(finished);
}

// The colour the target shows at the centre of a character's drawn rectangle.
std::uint32_t ShownColour(Shown& shown, const TWdCell& cell) {
  shown.target.Fill(0xFFFFFF);
  shown.word.DrawPage(shown.Page());
  // Find a pixel the glyph fully covers.
  for (std::int32_t y = cell.drawn.top; y < cell.drawn.bottom; ++y)
    for (std::int32_t x = cell.drawn.left; x < cell.drawn.right; ++x)
      if (shown.word.CoverageSurface.GetPixel(x, y) == 255) return shown.target.GetPixel(x, y) & 0xFFFFFF;
  return 0xDEADBEEF;
}

// Colours equal within the blend's rounding (a full mask paints 255 / 256 of the colour).
MATCHER_P(NearColour, expected, "") {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((arg >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > 2) return false;
  }
  return true;
}

TEST(WordReveal, HoverRecoloursTheWholeLinkOnly) {
  Shown shown("あ<A HREF=go>いう</A>え", 0, 0);
  shown.word.ShowAll(shown.Page());
  const auto cells = shown.Characters();
  const std::uint32_t link_blue = static_cast<std::uint32_t>(shown.target.ColorToPixel(0xFF0000));
  const std::uint32_t hover_green = static_cast<std::uint32_t>(shown.target.ColorToPixel(0x008000));
  EXPECT_THAT(ShownColour(shown, *cells[1]), NearColour(link_blue));
  EXPECT_EQ(ShownColour(shown, *cells[0]), 0u);
  // The mouse over the second character of the link: both of its characters turn.
  EXPECT_TRUE(shown.word.Hover(shown.Page(), cells[2]->drawn.left + 2, cells[2]->drawn.top + 2));
  EXPECT_FALSE(shown.word.DirtyRects.empty());
  EXPECT_THAT(ShownColour(shown, *cells[1]), NearColour(hover_green));
  EXPECT_THAT(ShownColour(shown, *cells[2]), NearColour(hover_green));
  EXPECT_EQ(ShownColour(shown, *cells[0]), 0u);
  EXPECT_EQ(ShownColour(shown, *cells[3]), 0u);
  EXPECT_EQ(shown.word.HoveredLinkText(shown.Page()), Sjis("いう"));
  // Off the link, back to the link colour.
  EXPECT_TRUE(shown.word.Hover(shown.Page(), -1, -1));
  EXPECT_THAT(ShownColour(shown, *cells[1]), NearColour(link_blue));
  EXPECT_EQ(shown.word.HoveredLinkText(shown.Page()), "");
}

TEST(WordReveal, HitTestTakesOnlyOpaqueElements) {
  Shown shown("あい", 0, 256, 160);
  shown.word.RevealStep(shown.Page(), kFrameMs);
  shown.word.RevealStep(shown.Page(), kFrameMs);
  EXPECT_FALSE(shown.word.HitTest(shown.Page(), 5, 5));  // still fading in
  shown.word.ShowAll(shown.Page());
  EXPECT_EQ(shown.word.HitTest(shown.Page(), 5, 5), (CellRef{0, 0}));
  EXPECT_EQ(shown.word.HitTest(shown.Page(), 30, 5), (CellRef{0, 1}));
  EXPECT_FALSE(shown.word.HitTest(shown.Page(), 60, 5));   // past the text
  EXPECT_FALSE(shown.word.HitTest(shown.Page(), 5, 200));  // below the area
}

TEST(WordExpand, ValuesInPlace) {
  struct Case {
    const char* markup;
    std::vector<std::string> var_values;
    const char* shown;
  } cases[] = {
      {"n=<VAR NAME=count>.", {}, "n=12."},
      {"n=<VAR NAME=broken>.", {}, "n=."},  // a failing expression shows nothing
      {"<VAR NAME=two>", {}, "a{BR}b"},     // a carriage return is a line break
      // Saved values are matched by the expression and a "=": "count" is not "counter".
      {"<VAR NAME=count>", {"counter=9", "count=7\x01x"}, "7{BR}x"},
  };
  for (const Case& c : cases) {
    TVxWord word;
    word.Evaluate = [](const TWdOpeVar& var) -> std::optional<std::string> {
      if (var.expression == "count") return std::string("12");
      if (var.expression == "two") return std::string("a\rb");
      return std::nullopt;
    };
    word.ParseMarkupSource(Sjis(c.markup), 0);
    word.VarValues = c.var_values;
    const std::string parsed = Describe(word);
    const auto& var = *std::get<std::unique_ptr<TWdOpeVar>>(
        *std::find_if(word.Elements().begin(), word.Elements().end(), [](const TWdElement& element) {
          return std::holds_alternative<std::unique_ptr<TWdOpeVar>>(element);
        }));
    const std::int32_t uses = word.Decorations()[var.decoration].ref_count;
    word.Expand(0);
    std::string shown;
    for (const TWdElement& element : word.Elements()) {
      if (const auto* character = std::get_if<TWdChar>(&element)) shown += cp932::ToUtf8Lenient(CodeBytes(character->code));
      if (std::holds_alternative<TWdOpeReturn>(element)) shown += "{BR}";
    }
    EXPECT_EQ(shown, c.shown) << c.markup;
    // Collapsing removes what was produced and gives the decoration's counts back.
    word.Collapse(0);
    EXPECT_EQ(Describe(word), parsed) << c.markup;
    EXPECT_EQ(word.Decorations()[var.decoration].ref_count, uses) << c.markup;
  }
}

TEST(WordExpand, PageTextAndUnits) {
  TVxWord word;
  std::string value = "12";
  word.Evaluate = [&](const TWdOpeVar&) -> std::optional<std::string> { return value; };
  word.ParseMarkupSource(Sjis("<VAR NAME=count>あ<VAR NAME=count>い"), 0);
  word.Expand(0);
  // Each expression once; a line break of the value as 0x01.
  EXPECT_EQ(word.PageText(), (std::vector<std::string>{"count=12"}));
  // "い" is 3 units in (VAR, あ, VAR) whatever the values' length.
  const std::size_t at_i = word.ElementAtUnits(3);
  EXPECT_EQ(std::get<TWdChar>(word.Elements()[at_i]).code, 0x82A2);
  word.Collapse(0);
  value = "12345\r6";
  word.Expand(0);
  EXPECT_EQ(std::get<TWdChar>(word.Elements()[word.ElementAtUnits(3)]).code, 0x82A2);
  EXPECT_EQ(word.UnitsBefore(word.ElementAtUnits(3)), 3u);
  EXPECT_EQ(word.PageText(), (std::vector<std::string>{"count=12345\x01" "6"}));
}

TEST(WordExpand, AnExpressionCannotReplaceItsOwnText) {
  TVxWord word;
  word.Evaluate = [&](const TWdOpeVar&) -> std::optional<std::string> {
    word.ParseMarkupSource("replaced", 0);
    return std::string("v");
  };
  word.ParseMarkupSource("<VAR NAME=x>!", 0);
  word.Expand(0);
  EXPECT_EQ(Describe(word), "{VAR x}v!");
}

TEST(WordRuby, RubyIsSpreadOverItsRun) {
  // "ふりがな" at 12 over two 24-pixel characters; "abc" at 12 over one.
  const std::vector<std::uint16_t> furigana = {0x82D3, 0x82E8, 0x82AA, 0x82C8};
  EXPECT_EQ(RubyLefts(48, furigana, 12), (std::vector<std::int32_t>{0, 12, 24, 36}));
  const std::vector<std::uint16_t> abc = {'a', 'b', 'c'};
  EXPECT_EQ(RubyLefts(24, abc, 12), (std::vector<std::int32_t>{1, 9, 17}));
  EXPECT_TRUE(RubyLefts(24, {}, 12).empty());
}

TEST(WordRender, CellsWhereTheLayoutPutsThemAndOnlyInsideDrawRect) {
  Shown shown("あい<BR>う", 0, 0);
  shown.word.ShowAll(shown.Page());
  const auto cells = shown.Characters();
  // Every character's drawn rectangle lies in its cell.
  const TWdRow& first_row = shown.Page().rows[0];
  for (std::size_t i = 0; i < 2; ++i) {
    const Rect cell{first_row.left + cells[i]->left, first_row.top + cells[i]->top,
                    first_row.left + cells[i]->left + cells[i]->width, first_row.top + cells[i]->top + cells[i]->height};
    EXPECT_FALSE(cells[i]->drawn.IsEmpty());
    EXPECT_EQ(Intersect(cells[i]->drawn, cell), cells[i]->drawn);
  }
  // A DrawRect over the first row only leaves the second row undrawn.
  shown.word.DrawRect = {0, 0, 240, 20};
  EXPECT_NE(ShownColour(shown, *cells[0]), 0xFFFFFFu);
  EXPECT_EQ(ShownColour(shown, *cells[2]), 0xFFFFFFu);
}

}  // namespace
}  // namespace kest
