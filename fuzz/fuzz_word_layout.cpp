// Message text through its whole life on a small box. The first kHeaderBytes of the input give
// the text area (layout width, page height, line spacing, default size, paging, reveal speed and
// fade time); the rest is markup in CP932. A tag the parse can not accept may only raise
// MarkupError; what parses is expanded through a fake evaluator, laid out, rendered on the fake
// glyphs, revealed for 100 frames while the mouse moves over it and drawn onto a target smaller
// than the box. Its reveal state is saved and loaded back: a second save of what was loaded
// must load into the same state again, and every opacity stays within 0..255.

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "render/dibx.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "text/vx_word.h"

namespace {

constexpr std::size_t kHeaderBytes = 10;
constexpr std::int32_t kTargetWidth = 96, kTargetHeight = 64;

struct Area {
  std::uint16_t layout_width = 240;  // taken modulo 1024 (0: unwrapped)
  std::uint16_t page_height = 100;   // modulo 1024
  std::int8_t line_spacing = 0;
  std::uint8_t size = 24;            // 1 + value % 64
  std::uint8_t flags = 1;            // bit 0: paging
  std::uint16_t speed = 256;         // modulo 2048
  std::uint8_t fade_time = 16;       // milliseconds
};

kest::Bytes Input(const Area& area, std::string_view utf8_markup) {
  kest::ByteWriter out;
  out.U16(area.layout_width);
  out.U16(area.page_height);
  out.I8(area.line_spacing);
  out.U8(area.size);
  out.U8(area.flags);
  out.U16(area.speed);
  out.U8(area.fade_time);
  out.Raw(kest::cp932::FromUtf8(utf8_markup));
  return out.Take();
}

// Every cell's opacity within 0..255.
void CheckOpacities(const kest::TWdPage& page) {
  for (const kest::TWdRow& row : page.rows)
    for (const kest::TWdCell& cell : row.cells)
      if (cell.opacity < 0 || cell.opacity > 255) std::abort();
}

kest::Bytes Saved(const kest::TVxWord& word, const kest::TWdPage& page) {
  kest::ByteWriter out;
  word.SaveRevealState(page, out);
  return out.Take();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  return {
      Input({}, "「おはよう」と<B>彼女</B>は言った。<RUBY VALUE=あした>明日</RUBY>も晴れ。<BR>Good morning!"),
      Input({.layout_width = 0, .flags = 0, .speed = 0},
            "<FONT SIZE=40 COLOR=#FF0000>大</FONT>き<WAIT VALUE=-50>な</WAIT><VAR NAME=count>個<BR CLEAR>"),
      Input({.layout_width = 60, .page_height = 30, .line_spacing = -8, .size = 7, .fade_time = 0},
            "<A HREF=\"next\">リンク</A>の<A HREF=\"b\">先</A><EVENT VALUE=one>へ<DIV ALIGN=CENTER>中央</DIV>"
            "<INDENT>字下げ<UNDENT><VAR NAME=two>。"),
      Input({.layout_width = 1023, .page_height = 12, .size = 63, .speed = 2047, .fade_time = 255},
            "<P>一<BR>二<BR>三<BR>四<NOBR>ながいながいながいながい行</NOBR><IMG SRC=gone ALIGN=BOTTOM>"),
      Input({}, "<FONT SIZE=20>閉じない"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  kest::ByteReader header(kest::ByteSpan(data, kHeaderBytes));
  kest::TFontPixelManager glyphs(kest::MakeFakeRasterizer());
  kest::TDIBX target(kTargetWidth, kTargetHeight, 32);
  kest::TVxWord word;
  word.LayoutWidth = header.U16() % 1024;
  word.PageHeight = header.U16() % 1024;
  word.LineSpacing = header.I8();
  word.DefaultSize = 1 + header.U8() % 64;
  word.Paging = (header.U8() & 1) != 0;
  word.Speed = header.U16() % 2048;
  word.FadeTime = header.U8();
  word.DefaultBorder = word.DefaultSize % 3;
  word.EventsEnabled = true;
  word.Glyphs = &glyphs;
  word.Target = &target;
  word.OriginX = 4;
  word.OriginY = -6;
  word.DrawRect = {0, 0, kTargetWidth, kTargetHeight};
  word.EventHandler = [](const std::string&) {};
  word.Evaluate = [](const kest::TWdOpeVar& var) -> std::optional<std::string> {
    if (var.expression.empty()) return std::nullopt;
    if (var.expression.size() % 3 == 0) return std::string("a\rb<B>c");
    return var.expression;
  };

  const std::string_view source(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
  try {
    word.ParseMarkupSource(source, 20);
  } catch (const kest::MarkupError&) {
    // The elements before the tag remain and are shown.
  }
  word.Expand(0);
  std::vector<kest::TWdPage> pages;
  word.Layout(pages, 0);
  if (pages.empty()) return 0;

  kest::TWdPage& page = pages.front();
  word.ResetReveal(page);
  word.RenderPage(page);
  for (int frame = 0; frame < 100; ++frame) {
    word.RevealStep(page, 16);
    word.Hover(page, (frame * 37) % 300 - 20, (frame * 11) % 120 - 10);
    for (const kest::Rect& rect : word.DirtyRects) {
      word.DrawRect = rect;
      word.DrawPage(page);
    }
    word.DrawRect = {0, 0, kTargetWidth, kTargetHeight};
    if (frame % 25 == 0) word.DrawPage(page);
  }
  CheckOpacities(page);

  const kest::Bytes first = Saved(word, page);
  kest::ByteReader in(first);
  word.LoadRevealState(page, in);
  CheckOpacities(page);
  const kest::Bytes second = Saved(word, page);
  kest::ByteReader again(second);
  word.LoadRevealState(page, again);
  if (Saved(word, page) != second) std::abort();
  // A state saved for another layout is taken as far as it fits.
  if (pages.size() > 1) {
    kest::ByteReader other(first);
    word.LoadRevealState(pages.back(), other);
    CheckOpacities(pages.back());
  }
  word.DrawPage(page);
  return 0;
}
