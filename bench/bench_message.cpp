// Message text from markup to the screen, side by side in one run:
//   Message/Layout10k     parse, expand and lay out 10,000 characters (Japanese sentences, some
//                         ASCII words, ruby, B and FONT tags, VAR fields, BR) into 640-wide pages
//                         at size 24, glyph metrics warm;
//   Icu/LineBreak10k      ICU's line-break iterator over the same characters in UTF-16, every
//                         break found: the yardstick of the layout;
//   Message/RenderPage400 one page of 400 characters at 24 px with border 2 rendered into the
//                         page surfaces from warm glyphs (the fake rasterizer's);
//   Message/RevealFrame   one frame of that page's reveal: RevealStep, then the page drawn onto
//                         the box for each dirty rectangle;
//   Copy/PageArea         a memcpy of the 32-bit pixels of the area the page takes in the box:
//                         the yardstick of a frame;
//   Message/SaveRevealState and Message/LoadRevealState of that page mid-reveal.

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "render/dibx.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "text/vx_word.h"

namespace kest {
namespace {

constexpr std::int32_t kBoxWidth = 640, kBoxHeight = 480;
constexpr std::int32_t kPageBoxHeight = 720;  // room for the 400 characters on one page
constexpr std::size_t kLayoutCharacters = 10000;
constexpr std::size_t kPageCharacters = 400;
constexpr std::int32_t kFrameMs = 16;

// One paragraph of typical message text, UTF-8: its markup form and its characters alone.
constexpr const char* kParagraph =
    "「おはよう」と彼女は言った。今日は<FONT COLOR=#FF0000>晴れ</FONT>、"
    "<RUBY VALUE=あした>明日</RUBY>も<B>晴れ</B>るそうです。Good morning, world! "
    "窓の外では鳥が鳴いている。静かな朝だった。残りは<VAR NAME=count>個。<BR>"
    "僕はゆっくりと起き上がり、カーテンを開けた。The quick brown fox jumps over the lazy dog. "
    "<RUBY VALUE=ひかり>光</RUBY>が部屋いっぱいに広がって、一日が始まる。<BR>";
constexpr const char* kParagraphText =
    "「おはよう」と彼女は言った。今日は晴れ、明日も晴れるそうです。Good morning, world! "
    "窓の外では鳥が鳴いている。静かな朝だった。残りは12個。\n"
    "僕はゆっくりと起き上がり、カーテンを開けた。The quick brown fox jumps over the lazy dog. "
    "光が部屋いっぱいに広がって、一日が始まる。\n";

std::size_t CharacterCount(const TVxWord& word) {
  std::size_t count = 0;
  for (const TWdElement& element : word.Elements()) count += std::holds_alternative<TWdChar>(element) ? 1 : 0;
  return count;
}

// A word over the fake glyphs in a 640-wide box at size 24.
struct Box {
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  TDIBX target{kBoxWidth, kPageBoxHeight, 32};
  TVxWord word;
  std::vector<TWdPage> pages;
  std::int32_t page_height;

  Box(std::int32_t page_height, std::int32_t border) : page_height(page_height) {
    word.DefaultSize = 24;
    word.DefaultBorder = border;
    word.LayoutWidth = kBoxWidth;
    word.PageHeight = page_height;
    word.Speed = 256;
    word.FadeTime = 64;
    word.Glyphs = &glyphs;
    word.Target = &target;
    word.DrawRect = {0, 0, kBoxWidth, page_height};
    word.Evaluate = [](const TWdOpeVar&) -> std::optional<std::string> { return std::string("12"); };
    target.Fill(0x00202020);
  }
  // Parses, expands and lays out the whole source.
  void Run(const std::string& source) {
    word.ParseMarkupSource(source, 30);
    word.Expand(0);
    pages.clear();
    word.Layout(pages, 0);
  }
};

// Whole paragraphs, repeated until they hold `characters` characters: the markup form in CP932
// and the same characters alone in UTF-8.
struct Text {
  std::string markup;
  std::string plain;
};

Text TextOf(std::size_t characters) {
  Text text;
  const icu::UnicodeString paragraph = icu::UnicodeString::fromUTF8(kParagraphText);
  icu::UnicodeString plain;
  // The line breaks of the plain form are BR tags, no characters, in the markup.
  const auto paragraph_characters = static_cast<std::size_t>(paragraph.countChar32() - 2);
  for (std::size_t count = 0; count < characters; count += paragraph_characters) {
    text.markup += kParagraph;
    plain += paragraph;
  }
  text.markup = cp932::FromUtf8(text.markup);
  plain.toUTF8String(text.plain);
  return text;
}

const Text& LayoutText() {
  static const Text text = TextOf(kLayoutCharacters);
  return text;
}

void Message_Layout10k(benchmark::State& state) {
  Box box(kBoxHeight, 0);
  const std::string& source = LayoutText().markup;
  box.Run(source);  // warms the glyph cache
  const std::size_t characters = CharacterCount(box.word);
  for (auto _ : state) {
    box.Run(source);
    benchmark::DoNotOptimize(box.pages.data());
  }
  state.counters["characters"] = static_cast<double>(characters);
  state.counters["pages"] = static_cast<double>(box.pages.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * characters));
}

void Icu_LineBreak10k(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
  if (U_FAILURE(status)) return state.SkipWithError("ICU has no line-break rules here");
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(LayoutText().plain);
  std::int64_t found = 0;
  for (auto _ : state) {
    breaks->setText(text);
    found = 0;
    for (std::int32_t at = breaks->first(); at != icu::BreakIterator::DONE; at = breaks->next()) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["characters"] = static_cast<double>(text.countChar32());
  state.counters["breaks"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.countChar32()));
}

// The 400-character page with border 2, laid out, rendered once (glyphs warm) and reset to the
// start of its reveal.
struct PageBox : Box {
  std::size_t characters = 0;
  PageBox() : Box(kPageBoxHeight, 2) {
    Run(TextOf(kPageCharacters).markup);
    // Keep the first 400 characters only, so that the page holds exactly them.
    auto& elements = word.MutableElements();
    std::size_t seen = 0, end = 0;
    while (end < elements.size() && seen < kPageCharacters) seen += std::holds_alternative<TWdChar>(elements[end++]) ? 1 : 0;
    pages.clear();
    word.Layout(pages, 0, static_cast<std::int64_t>(end) - 1);
    if (pages.size() != 1) throw std::runtime_error("the 400 characters do not fit one page");
    for (const TWdRow& row : Page().rows)
      for (const TWdCell& cell : row.cells)
        characters += cell.element != kNoElement && std::holds_alternative<TWdChar>(elements[cell.element]) ? 1 : 0;
    word.RenderPage(Page());
    word.ResetReveal(Page());
  }
  TWdPage& Page() { return pages.front(); }
};

PageBox& ThePage() {
  static PageBox page;
  return page;
}

void Message_RenderPage400(benchmark::State& state) {
  PageBox& box = ThePage();
  for (auto _ : state) {
    box.word.RenderPage(box.Page());
    benchmark::DoNotOptimize(box.word.ColorSurface.PixelAddress(0, 0));
  }
  state.counters["characters"] = static_cast<double>(box.characters);
  state.counters["rows"] = static_cast<double>(box.Page().rows.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * box.characters));
}

// Draws what the last reveal step marked dirty, one rectangle at a time, as the box's owner does.
void DrawDirty(TVxWord& word) {
  for (const Rect& rect : word.DirtyRects) {
    word.DrawRect = rect;
    word.DrawPage(ThePage().Page());
  }
  word.DrawRect = {0, 0, kBoxWidth, kPageBoxHeight};
}

void Message_RevealFrame(benchmark::State& state) {
  PageBox& box = ThePage();
  box.word.ResetReveal(box.Page());
  std::int64_t frames = 0, restarts = 0, dirty = 0;
  for (auto _ : state) {
    if (!box.word.IsRevealing(box.Page())) {
      box.word.ResetReveal(box.Page());
      ++restarts;
    }
    box.word.RevealStep(box.Page(), kFrameMs);
    DrawDirty(box.word);
    dirty += static_cast<std::int64_t>(box.word.DirtyRects.size());
    ++frames;
  }
  state.counters["restarts"] = static_cast<double>(restarts);
  state.counters["dirty_per_frame"] = frames > 0 ? static_cast<double>(dirty) / static_cast<double>(frames) : 0.0;
}

// The area the page's rows take in the box.
void Copy_PageArea(benchmark::State& state) {
  const Rect area = ThePage().word.PageSurfaceSize(ThePage().Page());
  std::vector<std::uint32_t> from(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()), 0x00202020);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size() * sizeof(std::uint32_t)));
  state.counters["width"] = area.Width();
  state.counters["height"] = area.Height();
}

// The page halfway through its reveal, as a save finds it.
void HalfRevealed(PageBox& box) {
  box.word.ResetReveal(box.Page());
  for (int frame = 0; frame < 200 && box.word.IsRevealing(box.Page()); ++frame) box.word.RevealStep(box.Page(), kFrameMs);
}

void Message_SaveRevealState(benchmark::State& state) {
  PageBox& box = ThePage();
  HalfRevealed(box);
  std::size_t size = 0;
  for (auto _ : state) {
    ByteWriter out;
    box.word.SaveRevealState(box.Page(), out);
    size = out.Size();
    benchmark::DoNotOptimize(out.Data().data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void Message_LoadRevealState(benchmark::State& state) {
  PageBox& box = ThePage();
  HalfRevealed(box);
  ByteWriter out;
  box.word.SaveRevealState(box.Page(), out);
  const Bytes saved = out.Take();
  for (auto _ : state) {
    ByteReader in(saved);
    box.word.LoadRevealState(box.Page(), in);
    benchmark::DoNotOptimize(box.Page().rows.data());
  }
  state.counters["bytes"] = static_cast<double>(saved.size());
}

BENCHMARK(Message_Layout10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(Icu_LineBreak10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(Message_RenderPage400)->Unit(benchmark::kMicrosecond);
BENCHMARK(Message_RevealFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_PageArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(Message_SaveRevealState)->Unit(benchmark::kMicrosecond);
BENCHMARK(Message_LoadRevealState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kest
