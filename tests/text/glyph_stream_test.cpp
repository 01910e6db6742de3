#include "text/glyph_stream.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "markup_support.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "params/param_collection.h"
#include "params/sys_func_man.h"
#include "support/glyph_stream_fixture.h"

namespace kest {
namespace {

using testing::DecorationCountsMatch;
using testing::GlyphFixtureStream;
using testing::ParseGlyphFixture;

const std::int32_t kVersions[] = {0, 99, 100, 101, 102, 150};

// Runs expressions as a VAR would, over a store where n is 21.
struct Runner {
  TParamCollection store;
  TSysFuncMan functions;
  Runner() { store.Declare("n", PT_INT, ParamScope::Global, nullptr).Value().SetInt(21); }

  std::string Run(TKestParser& parser) {
    parser.Execute(store, functions);
    return parser.Result() ? parser.Result()->AsStr() : "(none)";
  }
};

// A decoration as one version of the stream keeps it: below 100 the border is a flag and there
// is no shadow.
std::string LookAt(TDecorate look, std::int32_t version) {
  if (version < kGlyphBorderWordVersion) look.border = look.border > 0 ? 1 : 0;
  if (version < kGlyphShadowVersion) {
    look.shadow = 0;
    look.shadow_color = -1;
  }
  return "{c" + std::to_string(look.color) + " bc" + std::to_string(look.border_color) + " sc" +
         std::to_string(look.shadow_color) + " s" + std::to_string(look.size) + " st" +
         std::to_string(look.style) + " f'" + cp932::ToUtf8Lenient(look.face_name) + "' nb" +
         std::to_string(look.no_break) + " r'" + cp932::ToUtf8Lenient(look.ruby) + "' b" +
         std::to_string(look.border) + " sh" + std::to_string(look.shadow) + "}";
}

// Every stored field of every element, one line each, as `version` keeps them. A VAR below
// 102 is shown by the value its compiled record gives (compiled from its text when it has one),
// from 102 by its text.
std::string Fields(const TVxWord& word, std::int32_t version) {
  Runner runner;
  std::string lines;
  for (const TWdElement& element : word.Elements()) {
    std::string line = std::to_string(static_cast<int>(KindOf(element))) + " ";
    if (const auto* c = std::get_if<TWdChar>(&element)) {
      line += cp932::ToUtf8Lenient(CodeBytes(c->code)) + " w" + std::to_string(c->wait) + " l'" +
              word.Link(c->link) + "' " + LookAt(word.Decorations()[c->decoration], version);
    } else if (const auto* r = std::get_if<TWdOpeReturn>(&element)) {
      line += r->page_break ? "clear" : "br";
    } else if (const auto* a = std::get_if<TWdOpeAlign>(&element)) {
      line += std::to_string(a->alignment);
    } else if (const auto* e = std::get_if<std::unique_ptr<TWdOpeEvent>>(&element)) {
      line += "'" + (*e)->value + "'" + ((*e)->end_event ? " end" : "");
    } else if (const auto* v = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) {
      const TWdOpeVar& var = **v;
      const bool kept = version >= kGlyphVarWaitVersion;
      line += LookAt(word.Decorations()[var.decoration], version) + " w" + std::to_string(kept ? var.wait : 0) +
              " l'" + (kept ? word.Link(var.link) : std::string()) + "' ";
      if (version >= kGlyphVarTextVersion) {
        line += "text '" + var.expression + "'";
      } else if (var.expression.empty()) {
        line += "compiled " + (var.compiled ? runner.Run(*var.compiled) : std::string("(missing)"));
      } else {
        line += "compiled " + runner.Run(*CompileExpressionToRun(var.expression));
      }
    } else if (const auto* i = std::get_if<std::unique_ptr<TWdImg>>(&element)) {
      line += (*i)->file_name + " a" + std::to_string((*i)->vertical_alignment) + " w" + std::to_string((*i)->wait) +
              " l'" + word.Link((*i)->link) + "'";
    }
    lines += line + "\n";
  }
  return lines;
}

void Load(TVxWord& word, const Bytes& stream, std::string_view name = "glyphs") {
  ByteReader in(stream, "reader");
  LoadGlyphStream(word, in, name);
  EXPECT_TRUE(in.AtEnd());
}

TEST(GlyphStream, EveryKindRoundTripsAtEveryVersion) {
  TVxWord source;
  ParseGlyphFixture(source);
  // The fixture holds every stored kind.
  std::set<WdKind> kinds;
  for (const TWdElement& element : source.Elements()) kinds.insert(KindOf(element));
  EXPECT_EQ(kinds, (std::set<WdKind>{WdKind::Char, WdKind::Align, WdKind::Return, WdKind::Indent, WdKind::Undent,
                                     WdKind::Event, WdKind::Var, WdKind::Img}));

  for (const std::int32_t version : kVersions) {
    SCOPED_TRACE("version " + std::to_string(version));
    ByteWriter out;
    SaveGlyphStream(source, out, version);
    TVxWord loaded;
    Load(loaded, out.Data());
    EXPECT_EQ(Fields(loaded, version), Fields(source, version));
    EXPECT_TRUE(DecorationCountsMatch(loaded));
    // Equal looks share one decoration, as the markup's do.
    EXPECT_EQ(loaded.Decorations().Count(), source.Decorations().Count());
    // The three linked characters share one link number.
    const auto& first = std::get<TWdChar>(loaded.Elements().at(1));
    EXPECT_NE(first.link, 0u);
    EXPECT_EQ(std::get<TWdChar>(loaded.Elements().at(3)).link, first.link);

    // Writing what was read gives the same bytes.
    ByteWriter again;
    SaveGlyphStream(loaded, again, version);
    EXPECT_EQ(again.Data(), out.Data());
  }
}

// Streams written by hand, field by field, so that the reader is checked against the layout
// itself rather than against our writer.
struct HandStream {
  ByteWriter out;
  explicit HandStream(std::int32_t version) {
    if (version > 0) out.Raw("VxWord" + std::to_string(1000 + version).substr(1));
  }
  // Reference count, colour, border colour, size, style, no-break.
  void DecorationStart(std::int32_t color, std::int32_t size) {
    out.I32(77);  // a stored count that matches nothing
    out.I32(color);
    out.I32(0x00FF00);
    out.I32(size);
    out.U8(kStyleBold);
    out.U8(1);
  }
  void Strings(std::string_view face, std::string_view ruby) {
    out.LString(face);
    out.LString(ruby);
  }
  void Char(std::string_view link, std::int32_t wait, std::uint16_t code, std::int32_t decoration) {
    out.U8(1);
    out.LString(link);
    out.I32(wait);
    out.U16(code);
    out.I32(decoration);
  }
};

Bytes Record(std::string_view cp932_text) { return CompileExpressionRecord(cp932_text); }

TEST(GlyphStream, FieldsFollowTheVersion) {
  Runner runner;
  {
    // Version 0: no header, the border a byte whose non-zero value means 1, no shadow; a VAR
    // with only its decoration and compiled record.
    HandStream s(0);
    s.out.I32(1);
    s.DecorationStart(0x0000FF, 18);
    s.out.U8(5);
    s.Strings("face", "ruby");
    s.out.I32(2);
    s.Char("", 7, 0x82A0, 0);
    s.out.U8(7);
    s.out.I32(0);
    s.out.Raw(Record("n * 2"));
    TVxWord word;
    Load(word, s.out.Data());
    ASSERT_EQ(word.Elements().size(), 2u);
    const auto& c = std::get<TWdChar>(word.Elements()[0]);
    EXPECT_EQ(c.code, 0x82A0);
    EXPECT_EQ(c.wait, 7);
    EXPECT_EQ(c.link, 0u);
    EXPECT_EQ(c.source_offset, 43u);  // the offset of its kind byte
    const TDecorate& look = word.DecorationOf(c);
    EXPECT_EQ(look.color, 0x0000FF);
    EXPECT_EQ(look.border_color, 0x00FF00);
    EXPECT_EQ(look.size, 18);
    EXPECT_EQ(look.style, kStyleBold);
    EXPECT_EQ(look.no_break, 1);
    EXPECT_EQ(look.border, 1);
    EXPECT_EQ(look.face_name, "face");
    EXPECT_EQ(look.ruby, "ruby");
    EXPECT_EQ(look.shadow, 0);
    EXPECT_EQ(look.shadow_color, -1);
    EXPECT_EQ(look.ref_count, 2);  // the character and the VAR, not the stored 77
    const TWdOpeVar& var = *std::get<std::unique_ptr<TWdOpeVar>>(word.Elements()[1]);
    EXPECT_EQ(var.decoration, c.decoration);
    EXPECT_TRUE(var.expression.empty());
    ASSERT_TRUE(var.compiled);
    EXPECT_EQ(runner.Run(*var.compiled), "42");
  }
  {
    // 100: border and shadow as int32, the shadow colour after the shadow; a VAR still without
    // wait and link.
    HandStream s(100);
    s.out.I32(1);
    s.DecorationStart(0x112233, 24);
    s.out.I32(7);
    s.Strings("", "");
    s.out.I32(3);
    s.out.I32(0x123456);
    s.out.I32(1);
    s.out.U8(7);
    s.out.I32(0);
    s.out.Raw(Record("\"v\" ++ IntToStr(n)"));
    TVxWord word;
    Load(word, s.out.Data());
    const TWdOpeVar& var = *std::get<std::unique_ptr<TWdOpeVar>>(word.Elements().at(0));
    const TDecorate& look = word.Decorations()[var.decoration];
    EXPECT_EQ(look.border, 7);
    EXPECT_EQ(look.shadow, 3);
    EXPECT_EQ(look.shadow_color, 0x123456);
    EXPECT_EQ(var.wait, 0);
    EXPECT_EQ(var.link, 0u);
    EXPECT_EQ(runner.Run(*var.compiled), "v21");
  }
  for (const std::int32_t version : {101, 102}) {
    // From 101 a VAR carries its wait and link; from 102 its text instead of the record.
    SCOPED_TRACE(version);
    HandStream s(version);
    s.out.I32(1);
    s.DecorationStart(0, 0);
    s.out.I32(0);
    s.Strings("", "");
    s.out.I32(0);
    s.out.I32(0);
    s.out.I32(1);
    s.out.U8(7);
    s.out.I32(0);
    s.out.I32(30);
    s.out.LString("L");
    if (version < 102) {
      s.out.Raw(Record("n + 1"));
    } else {
      s.out.LString("n + 1");
    }
    TVxWord word;
    Load(word, s.out.Data());
    const TWdOpeVar& var = *std::get<std::unique_ptr<TWdOpeVar>>(word.Elements().at(0));
    EXPECT_EQ(var.wait, 30);
    EXPECT_EQ(word.Link(var.link), "L");
    if (version < 102) {
      EXPECT_EQ(runner.Run(*var.compiled), "22");
    } else {
      EXPECT_EQ(var.expression, "n + 1");
      EXPECT_FALSE(var.compiled);
    }
  }
}

TEST(GlyphStream, StoredLooksKeepTheMarkupCaps) {
  struct Case {
    std::int32_t size, border, shadow;
    std::int32_t want_size, want_border, want_shadow;
  } cases[] = {
      {0, -1, -1, 0, -1, -1},                // the defaults stay
      {256, 16, 16, 256, 16, 16},            // the caps themselves
      {257, 17, 17, 256, 16, 16},
      {-5, -2, -3, 1, 0, 0},
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 256, 16, 16},
  };
  const std::string face = Sjis("あいうえおかきくけこさしすせそたち");  // 34 bytes
  const std::string ruby(300, 'r');
  HandStream s(102);
  s.out.I32(static_cast<std::int32_t>(std::size(cases)));
  for (const Case& c : cases) {
    s.DecorationStart(0, c.size);
    s.out.I32(c.border);
    s.Strings(face, ruby);
    s.out.I32(c.shadow);
    s.out.I32(0);
  }
  s.out.I32(static_cast<std::int32_t>(std::size(cases)) + 4);
  for (std::size_t i = 0; i < std::size(cases); ++i) s.Char("", 0, 'a', static_cast<std::int32_t>(i));
  // Alignment codes the elements do not know.
  for (const std::uint8_t code : {0, 7}) {
    s.out.U8(2);
    s.out.U8(code);
  }
  for (const std::uint8_t code : {0, 9}) {
    s.out.U8(9);
    s.out.LString("");
    s.out.I32(0);
    s.out.LString("p.png");
    s.out.U8(code);
  }
  TVxWord word;
  Load(word, s.out.Data());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const TDecorate& look = word.DecorationOf(std::get<TWdChar>(word.Elements().at(i)));
    EXPECT_EQ(look.size, cases[i].want_size);
    EXPECT_EQ(look.border, cases[i].want_border);
    EXPECT_EQ(look.shadow, cases[i].want_shadow);
    EXPECT_EQ(look.face_name, face.substr(0, 30));  // 31 bytes would split a character
    EXPECT_EQ(look.ruby, ruby.substr(0, 256));
  }
  const std::size_t n = std::size(cases);
  EXPECT_EQ(std::get<TWdOpeAlign>(word.Elements().at(n)).alignment, kAlignLeft);
  EXPECT_EQ(std::get<TWdOpeAlign>(word.Elements().at(n + 1)).alignment, kAlignLeft);
  EXPECT_EQ(std::get<std::unique_ptr<TWdImg>>(word.Elements().at(n + 2))->vertical_alignment, kAlignBottom);
  EXPECT_EQ(std::get<std::unique_ptr<TWdImg>>(word.Elements().at(n + 3))->vertical_alignment, kAlignBottom);
  EXPECT_TRUE(DecorationCountsMatch(word));
}

TEST(GlyphStream, EventsLinksAndProducedElements) {
  // A first byte 0x01 marks an end event and is removed; only the first one.
  HandStream s(102);
  s.out.I32(1);
  s.DecorationStart(0, 0);
  s.out.I32(0);
  s.Strings("", "");
  s.out.I32(0);
  s.out.I32(0);
  const char* values[] = {"\x01go", "\x01", "\x01\x01x", "plain", ""};
  s.out.I32(5 + 5);
  for (const char* value : values) {
    s.out.U8(6);
    s.out.LString(value);
  }
  // Links: equal texts in a row share a number, a break in the run (an unlinked element) does not.
  s.Char("a", 0, 'x', 0);
  s.Char("a", 0, 'y', 0);
  s.Char("", 0, 'z', 0);
  s.Char("a", 0, 'w', 0);
  s.Char("b", 0, 'v', 0);
  TVxWord word;
  Load(word, s.out.Data());
  ASSERT_EQ(word.Elements().size(), 10u);
  const std::pair<std::string, bool> events[] = {{"go", true}, {"", true}, {"\x01x", true}, {"plain", false}, {"", false}};
  for (std::size_t i = 0; i < 5; ++i) {
    const TWdOpeEvent& event = *std::get<std::unique_ptr<TWdOpeEvent>>(word.Elements()[i]);
    EXPECT_EQ(event.value, events[i].first) << i;
    EXPECT_EQ(event.end_event, events[i].second) << i;
  }
  auto link = [&](std::size_t i) { return std::get<TWdChar>(word.Elements()[i]).link; };
  EXPECT_EQ(link(5), link(6));
  EXPECT_EQ(link(7), 0u);
  EXPECT_NE(link(8), link(5));
  EXPECT_EQ(word.Link(link(8)), "a");
  EXPECT_EQ(word.Link(link(9)), "b");

  // What a VAR produced is not written: it is made again when the VAR is expanded.
  TVxWord source;
  source.ParseMarkupSource("a<VAR NAME=x>b", 0);
  auto& elements = source.MutableElements();
  const TDecorateList::Index look = std::get<TWdChar>(elements[0]).decoration;
  source.MutableDecorations().AddRef(look, 2);
  elements.insert(elements.begin() + 2, TWdChar{0, look, 0, 0, 'P', true});
  elements.insert(elements.begin() + 3, TWdOpeReturn{0, false, true});
  elements.insert(elements.begin() + 4, TWdChar{0, look, 0, 0, 'Q', true});
  ByteWriter out;
  SaveGlyphStream(source, out, 102);
  TVxWord loaded;
  Load(loaded, out.Data());
  EXPECT_EQ(Describe(loaded), "a{VAR x}b");
  EXPECT_TRUE(DecorationCountsMatch(loaded));
}

TEST(GlyphStream, DecorationBaseAcrossAppendedStreams) {
  // Stream A: looks 0 (size 10) and 1 (size 11, used by nothing). Stream B: looks 0 (size 10
  // again) and 1 (size 12). Stream C names A's unused look through a negative index.
  auto stream = [](std::vector<std::int32_t> sizes, std::vector<std::int32_t> used) {
    HandStream s(102);
    s.out.I32(static_cast<std::int32_t>(sizes.size()));
    for (const std::int32_t size : sizes) {
      s.DecorationStart(0, size);
      s.out.I32(0);
      s.Strings("", "");
      s.out.I32(0);
      s.out.I32(0);
    }
    s.out.I32(static_cast<std::int32_t>(used.size()));
    for (const std::int32_t index : used) s.Char("", 0, 'a', index);
    return s.out.Take();
  };
  // All three back to back in one reader: each read leaves the reader after its stream.
  ByteWriter all;
  all.Raw(stream({10, 11}, {0, 0}));
  all.Raw(stream({10, 12}, {1, 0, 1}));
  all.Raw(stream({}, {-3}));
  ByteReader in(all.Data());

  TVxWord word;
  auto size_at = [&](std::size_t i) { return word.DecorationOf(std::get<TWdChar>(word.Elements().at(i))).size; };
  LoadGlyphStream(word, in, "backlog");
  EXPECT_EQ(word.Decorations().Count(), 1u);  // the unused look is not kept in the pool
  EXPECT_TRUE(DecorationCountsMatch(word));

  word.DecorationBase = static_cast<std::int32_t>(word.StreamDecorations.size());
  LoadGlyphStream(word, in, "backlog");
  ASSERT_EQ(word.Elements().size(), 5u);
  EXPECT_EQ(size_at(2), 12);
  EXPECT_EQ(size_at(3), 10);
  EXPECT_EQ(std::get<TWdChar>(word.Elements()[3]).decoration, std::get<TWdChar>(word.Elements()[0]).decoration);
  EXPECT_EQ(word.Decorations().Count(), 2u);
  EXPECT_EQ(word.Decorations()[std::get<TWdChar>(word.Elements()[0]).decoration].ref_count, 3);
  EXPECT_TRUE(DecorationCountsMatch(word));

  word.DecorationBase = static_cast<std::int32_t>(word.StreamDecorations.size());
  LoadGlyphStream(word, in, "backlog");
  EXPECT_EQ(size_at(5), 11);
  EXPECT_TRUE(DecorationCountsMatch(word));
  EXPECT_TRUE(in.AtEnd());

  // Clearing forgets the streams' decorations.
  word.Clear();
  EXPECT_TRUE(word.StreamDecorations.empty());
  EXPECT_EQ(word.DecorationBase, 0);
}

// The message of the FormatError that reading `stream` raises, with the word checked to stay
// consistent; "(read)" when it reads.
std::string LoadError(const Bytes& stream, std::size_t* elements = nullptr, std::uint64_t* offset = nullptr) {
  TVxWord word;
  std::string result = "(read)";
  try {
    ByteReader in(stream, "reader");
    LoadGlyphStream(word, in, "glyphs.dat");
  } catch (const FormatError& error) {
    EXPECT_EQ(error.Source(), "glyphs.dat");
    if (offset) *offset = error.Offset();
    result = error.what();
  }
  EXPECT_TRUE(DecorationCountsMatch(word));
  if (elements) *elements = word.Elements().size();
  return result;
}

TEST(GlyphStream, BadInputRaisesFormatErrorAtItsOffset) {
  auto one_look = [](std::int32_t version) {
    HandStream s(version);
    s.out.I32(1);
    s.DecorationStart(0, 0);
    s.out.I32(0);
    s.Strings("", "");
    s.out.I32(0);
    s.out.I32(0);
    return s;
  };
  // One look ends at 9 + 4 + 38 = 51; the element count is at 51, the first element at 55.
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t kept;  // elements read before the error
    const char* message;
  };
  std::vector<Case> cases;
  {
    HandStream s = one_look(102);
    s.out.I32(2);
    s.Char("", 0, 'a', 0);
    s.Char("", 0, 'b', 1);  // at 55 + 15; its index at 70 + 11
    cases.push_back({"a decoration index past the list", s.out.Take(), 1,
                     "glyphs.dat: offset 81: decoration index 1 (base 0) names none of the 1 decorations"});
  }
  {
    HandStream s = one_look(102);
    s.out.I32(1);
    s.Char("", 0, 'a', -1);
    cases.push_back({"a negative decoration index", s.out.Take(), 0,
                     "glyphs.dat: offset 66: decoration index -1 (base 0) names none of the 1 decorations"});
  }
  for (const std::uint8_t kind : {0, 8, 10, 255}) {
    HandStream s = one_look(102);
    s.out.I32(3);
    s.out.U8(4);
    s.out.U8(3);
    s.out.U8(0);
    s.out.U8(kind);
    cases.push_back({"an unknown kind", s.out.Take(), 2,
                     kind == 0     ? "glyphs.dat: offset 58: unknown glyph element kind 0"
                     : kind == 8   ? "glyphs.dat: offset 58: unknown glyph element kind 8"
                     : kind == 10  ? "glyphs.dat: offset 58: unknown glyph element kind 10"
                                   : "glyphs.dat: offset 58: unknown glyph element kind 255"});
  }
  {
    HandStream s = one_look(102);
    s.out.I32(0x7FFFFFFF);
    s.out.U8(4);
    cases.push_back({"a huge element count", s.out.Take(), 0,
                     "glyphs.dat: offset 55: glyph elements: count 2147483647 cannot fit in the 1 bytes left"});
  }
  {
    HandStream s(102);
    s.out.I32(-1);
    cases.push_back({"a negative decoration count", s.out.Take(), 0,
                     "glyphs.dat: offset 13: glyph decorations: negative count -1"});
  }
  {
    HandStream s = one_look(102);
    s.out.I32(1);
    s.out.U8(1);
    s.out.I32(1000000);
    cases.push_back({"a link longer than the stream", s.out.Take(), 0,
                     "glyphs.dat: offset 56: string of 1000000 bytes runs past the end (0 left)"});
  }
  {
    Bytes stream = one_look(102).out.Take();
    stream[8] = 'x';
    cases.push_back({"a header whose version is not digits", stream, 0,
                     "glyphs.dat: offset 8: the glyph stream's version is not three digits"});
  }
  {
    HandStream s = one_look(101);
    s.out.I32(1);
    s.out.U8(7);
    s.out.I32(0);
    s.out.I32(0);
    s.out.LString("");
    s.out.I32(1);  // one operation
    s.out.U8(ocFunc);
    s.out.LString("____0");
    s.out.I32(0);
    s.out.U8(200);  // no such function
    cases.push_back({"a compiled record that breaks its layout", s.out.Take(), 0, "glyphs.dat: offset "});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t kept = 99;
    const std::string message = LoadError(c.stream, &kept);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(GlyphStream, EveryTruncationFailsCleanly) {
  // Cut at every length: any cut short of the whole stream is a FormatError at or before the cut
  // (the counts promise more), and the elements read so far stay consistent.
  for (const std::int32_t version : {0, 99, 101, 102}) {
    const Bytes whole = GlyphFixtureStream(version);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE("version " + std::to_string(version) + " cut at " + std::to_string(length));
      std::uint64_t offset = 0;
      const std::string message = LoadError(Bytes(whole.begin(), whole.begin() + length), nullptr, &offset);
      EXPECT_NE(message, "(read)");
      EXPECT_LE(offset, length);
    }
    EXPECT_EQ(LoadError(whole), "(read)");
  }
}

TEST(GlyphStream, WriterRefusesWhatItCanNotWrite) {
  TVxWord word;
  word.ParseMarkupSource("a", 0);
  ByteWriter out;
  EXPECT_THROW(SaveGlyphStream(word, out, 1000), std::invalid_argument);
  EXPECT_THROW(SaveGlyphStream(word, out, -1), std::invalid_argument);

  // A VAR read from an old stream has no text to write at 102.
  ParseGlyphFixture(word);
  SaveGlyphStream(word, out, 101);
  TVxWord old;
  Load(old, out.Data());
  ByteWriter newer;
  EXPECT_THROW(SaveGlyphStream(old, newer, 102), std::invalid_argument);

  // A VAR whose text does not compile is written, below 102, as a record with no value.
  TVxWord broken;
  broken.ParseMarkupSource("<VAR NAME=\"1 +\">", 0);
  ByteWriter record;
  SaveGlyphStream(broken, record, 101);
  TVxWord read;
  Load(read, record.Data());
  Runner runner;
  EXPECT_EQ(runner.Run(*std::get<std::unique_ptr<TWdOpeVar>>(read.Elements().at(0))->compiled), "(none)");
}

}  // namespace
}  // namespace kest
