/*
 * Checks that PlainText reduces parsed markup to the words a reader would see. Each case is
 * written in UTF-8, converted with Sjis, parsed by TVxWord::ParseMarkup, flattened by PlainText
 * and turned back with cp932::ToUtf8 for comparison. Styling tags keep only their words, break
 * tags become newlines and source lines join with a blank. VAR shows either its expression in
 * braces or the characters inserted after it, chosen by VarText.
 */
#include "text/plain_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "markup_support.h"

namespace kest {
namespace {

// Converts in both directions so expected strings stay in UTF-8; parsing starts at offset 0, and
// VAR shows its expression unless told otherwise.
std::string PlainOf(const std::vector<std::string>& utf8_lines, VarText var_text = VarText::Expression) {
  std::vector<std::string> lines;
  for (const std::string& line : utf8_lines) lines.push_back(Sjis(line));
  TVxWord word;
  word.ParseMarkup(lines, 0);
  return cp932::ToUtf8(PlainText(word.Elements(), var_text));
}

TEST(PlainText, MarkupLeavesOnlyItsWords) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string plain;
  } cases[] = {
      {"ruby keeps the base text", {"<RUBY VALUE=かんじ>漢字</RUBY>です"}, "漢字です"},
      {"bold, italic and fonts", {"<B>強く</B><I>斜め</I><FONT SIZE=24 COLOR=#FF0000>大</FONT>"}, "強く斜め大"},
      {"a link keeps its words", {"<A HREF=\"next.ksb\">こちら</A>へ"}, "こちらへ"},
      {"BR is a line break", {"一行<BR>二行"}, "一行\n二行"},
      {"CLEAR and BR CLEAR are line breaks", {"前<CLEAR>中<BR CLEAR>後"}, "前\n中\n後"},
      {"VAR shows its expression", {"残り<VAR NAME=\"count + 1\">個"}, "残り{count + 1}個"},
      {"IMG leaves nothing", {"<IMG SRC=face.png ALIGN=TOP>絵"}, "絵"},
      {"EVENT leaves nothing", {"あ<EVENT VALUE=shake>い<EVENT VALUE=x END>"}, "あい"},
      {"alignment and indents leave nothing", {"<DIV ALIGN=CENTER><INDENT>中<UNDENT></DIV>"}, "中"},
      {"source lines join with a blank", {"今日は", "晴れ"}, "今日は 晴れ"},
      {"escaped brackets and backslashes are words", {"\\<B\\>\\\\"}, "<B>\\"},
      // 表 and ソ end in the byte 0x5C: it neither escapes the tag after it nor shows as "\".
      {"a trail byte 0x5C escapes nothing", {"表<B>ソ</B>"}, "表ソ"},
      {"a trail byte 0x5C before an escape", {"表\\<"}, "表<"},
      {"an empty text", {""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainOf(c.lines), c.plain) << c.name;
}

// A VAR's value as the box expands it: the produced characters and breaks follow the field.
TEST(PlainText, VarShowsItsExpressionOrWhatItProduced) {
  TVxWord word;
  word.ParseMarkup({Sjis("残り<VAR NAME=n>個")}, 0);
  const auto field = std::find_if(word.Elements().begin(), word.Elements().end(), [](const TWdElement& element) {
    return std::holds_alternative<std::unique_ptr<TWdOpeVar>>(element);
  });
  ASSERT_NE(field, word.Elements().end());
  // Index just past the VAR field, where the produced elements are spliced in as an expansion
  // would place them.
  const std::size_t after = static_cast<std::size_t>(field - word.Elements().begin()) + 1;
  // Before anything is spliced in, Produced mode shows nothing for the field.
  EXPECT_EQ(cp932::ToUtf8(PlainText(word.Elements(), VarText::Produced)), "残り個") << "not expanded";

  std::vector<TWdElement>& elements = word.MutableElements();
  std::vector<TWdElement> produced;
  // Elements flagged produced stand for expansion output: '1', a line break and code 0x82A0, shown
  // as あ.
  produced.emplace_back(TWdChar{.code = '1', .produced = true});
  produced.emplace_back(TWdOpeReturn{.produced = true});
  produced.emplace_back(TWdChar{.code = 0x82A0, .produced = true});
  elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(after), std::make_move_iterator(produced.begin()),
                  std::make_move_iterator(produced.end()));
  EXPECT_EQ(cp932::ToUtf8(PlainText(word.Elements(), VarText::Produced)), "残り1\nあ個");
  // Expression mode skips the produced elements and shows the field's expression instead.
  EXPECT_EQ(cp932::ToUtf8(PlainText(word.Elements(), VarText::Expression)), "残り{n}個");
}

TEST(PlainText, ARangeOfTheWord) {
  TVxWord word;
  word.ParseMarkup({"abc<BR>de"}, 0);  // a b c BR d e
  struct Case {
    std::size_t first, end;
    std::string plain;
  } cases[] = {{0, 6, "abc\nde"}, {1, 5, "bc\nd"}, {3, 100, "\nde"}, {4, 2, ""}, {7, 9, ""}};
  for (const Case& c : cases) EXPECT_EQ(PlainText(word, c.first, c.end, VarText::Expression), c.plain) << c.first << ".." << c.end;
}

// A parse stopped by a faulty tag keeps what came before it, and so does its plain text.
TEST(PlainText, WhatWasReadBeforeAMarkupError) {
  TVxWord word;
  EXPECT_THROW(word.ParseMarkup({Sjis("前<B>太"), Sjis("<A>後")}, 0), MarkupError);
  // The second line's <A> throws after the first line was read, so 前, the bold 太 and the joining
  // blank remain.
  EXPECT_EQ(cp932::ToUtf8(PlainText(word.Elements(), VarText::Expression)), "前太 ");
}

}  // namespace
}  // namespace kest
