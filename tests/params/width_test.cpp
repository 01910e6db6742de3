/*
 * Tests three CP932 text converters: HanToZen and ZenToHan between half-width and full-width
 * forms, and EucToSjis from EUC-JP to Shift_JIS. A table of single conversions covers malformed
 * input, such as lead bytes cut off at the end. Further tests check that every half-width
 * character round-trips, compare HanToZen's output, read as UTF-8, with the full-width forms, and
 * compare EucToSjis with glibc's iconv across JIS X 0208. The local Bytes helper builds raw byte
 * strings, so values above 0x7F need no escapes.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>

#include "params/width/width_conversion.h"
#include "test_support.h"

namespace kest {
namespace {

using testing::Sjis;

// Each int is narrowed to one char, so Bytes({'a', 0x82}) is two bytes, the second a lone lead
// byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

// Each case pairs a converter with its raw input and expected bytes. The name is streamed on
// failure because two cases share a name and differ only in their converter.
TEST(WidthConversion, ConvertsBetweenHalfAndFullWidth) {
  const struct {
    const char* name;
    std::string (*convert)(std::string_view);
    std::string input;
    std::string expected;
  } cases[] = {
      {"letters and digits", HanToZen, "AB1", Sjis("ＡＢ１")},
      {"a voiced kana is one character", HanToZen, Sjis("ｶﾞｷ"), Sjis("ガキ")},
      {"semi-voiced", HanToZen, Sjis("ﾊﾟﾋﾞ"), Sjis("パビ")},
      {"u does not combine", HanToZen, Sjis("ｳﾞ"), Sjis("ウ゛")},
      {"symbols and small kana", HanToZen, Sjis("~-\\ｧｯｰ｡"), Sjis("～－￥ァッー。")},
      {"tabs and line breaks are dropped, kanji pass", HanToZen, Sjis("a\t漢\r\nb"), Sjis("ａ漢ｂ")},
      {"a lead byte at the end is dropped", HanToZen, Bytes({'a', 0x82}), Sjis("ａ")},
      {"a voiced kana back to its two halves", ZenToHan, Sjis("ガ"), Sjis("ｶﾞ")},
      {"kanji and hiragana are dropped", ZenToHan, Sjis("漢１２あ3x"), "123x"},
      {"the left double quotation mark", ZenToHan, Sjis("“”"), "\"\""},
      {"a lead byte at the end is dropped", ZenToHan, Bytes({'a', 0x83}), "a"},
      {"a JIS X 0208 pair", EucToSjis, Bytes({0xB0, 0xA1}), Bytes({0x88, 0x9F})},
      {"a half-width kana", EucToSjis, Bytes({0x8E, 0xB1}), Bytes({0xB1})},
      {"ASCII, 0x80 and 0xFF pass", EucToSjis, Bytes({'A', 0x80, 0xFF, 0}), Bytes({'A', 0x80, 0xFF, 0})},
      {"JIS X 0212 becomes one geta", EucToSjis, Bytes({0x8F, 0xB0, 0xA1, 'x'}), Sjis("〓x")},
      {"bytes that start nothing", EucToSjis, Bytes({0x81, 0x8D, 0x90, 0xA0}), Sjis("〓〓〓〓")},
      {"a first byte without its second", EucToSjis, Bytes({0xB0, 'A'}), Sjis("〓A")},
      {"0x8E before a byte that is no kana", EucToSjis, Bytes({0x8E, 'A', 0xE0, 0xA1}), Sjis("〓A") + Bytes({0xE0, 0x9F})},
      {"a first byte at the end is dropped", EucToSjis, Bytes({'a', 0xB0}), "a"},
      {"0x8E at the end is dropped", EucToSjis, Bytes({'a', 0x8E}), "a"},
      {"a JIS X 0212 cut short is dropped", EucToSjis, Bytes({'a', 0x8F, 0xB0}), "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.input), c.expected) << c.name;
}

// Every one-byte character the correspondence names, and every voiced pair.
std::vector<std::string> HalfWidthCharacters() {
  // There are 95 ASCII characters and 63 half-width kana. Then come 15 voiced pairs from
  // 0xB6..0xC4 with 0xDE, and 10 pairs from 0xCA..0xCE with 0xDE or 0xDF, for 183 in all.
  std::vector<std::string> characters;
  for (int b = 0x20; b <= 0x7E; ++b) characters.push_back(Bytes({b}));
  for (int b = 0xA1; b <= 0xDF; ++b) characters.push_back(Bytes({b}));
  for (int b = 0xB6; b <= 0xC4; ++b) characters.push_back(Bytes({b, 0xDE}));
  for (int b = 0xCA; b <= 0xCE; ++b) {
    characters.push_back(Bytes({b, 0xDE}));
    characters.push_back(Bytes({b, 0xDF}));
  }
  return characters;
}

// Every entry, pairs included, must become exactly one two-byte character and convert back to the
// same bytes. Failures are labelled in UTF-8 for readability.
TEST(WidthConversion, ZenToHanUndoesHanToZen) {
  for (const std::string& half : HalfWidthCharacters()) {
    const std::string full = HanToZen(half);
    ASSERT_EQ(full.size(), 2u) << cp932::ToUtf8(half);
    EXPECT_EQ(ZenToHan(full), half) << cp932::ToUtf8(half);
  }
}

// Unicode's compatibility folding (NFKC) takes each full-width character back to the half-width
// one, with six exceptions, where Japanese text writes the typographic form.
TEST(WidthConversion, FullWidthFormsAreTheCompatibilityFormsButSix) {
  // NFKC of U+FF61..U+FF9D: the full-width punctuation and katakana of JIS X 0201's order.
  const std::u8string kana = u8"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
  // Each of these characters takes three bytes in UTF-8, so the string splits into 3-byte pieces,
  // and piece i is the expected form of byte 0xA1 + i.
  std::vector<std::string> kana_forms;
  for (std::size_t i = 0; i < kana.size(); i += 3) kana_forms.emplace_back(reinterpret_cast<const char*>(kana.data()) + i, 3);
  // These are the six bytes whose full-width form is the typographic one rather than the
  // compatibility one.
  const std::map<int, std::string> differences = {
      {'"', "”"}, {'\'', "’"}, {'`', "‘"}, {'\\', "￥"}, {0xDE, "゛"}, {0xDF, "゜"}};
  for (int b = 0x20; b <= 0xDF; ++b) {
    // Bytes 0x7F..0xA0 have no half-width character in this range and are skipped.
    if (b > 0x7E && b < 0xA1) continue;
    std::string expected;
    if (auto it = differences.find(b); it != differences.end()) {
      expected = it->second;
    } else if (b == ' ') {
      expected = "　";
    } else if (b < 0x7F) {  // U+FF01..U+FF5E
      // The code point is encoded as three UTF-8 bytes by hand. For example, 'A' (0x41) gives
      // 0xFF21, which is the bytes EF BC A1.
      const char32_t c = 0xFF01 + (b - 0x21);
      expected = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      expected = kana_forms[static_cast<std::size_t>(b - 0xA1)];
    }
    EXPECT_EQ(cp932::ToUtf8(HanToZen(Bytes({b}))), expected) << std::hex << b;
  }
}

// glibc's converter from EUC-JP to SHIFT_JIS over every character of JIS X 0208.
TEST(WidthConversion, EucToSjisMatchesIconvOverJisX0208) {
  // One converter serves every pair, so the null call before each conversion resets its shift
  // state.
  iconv_t converter = iconv_open("SHIFT_JIS", "EUC-JP");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  int compared = 0;
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
      char out[8];
      char* in_at = in;
      char* out_at = out;
      std::size_t in_left = 2, out_left = sizeof out;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // Pairs that iconv rejects are skipped, so only characters both sides define are compared
      // and counted.
      if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) continue;
      ++compared;
      EXPECT_EQ(EucToSjis(std::string_view(in, 2)), std::string(out, out_at)) << std::hex << row << cell;
    }
  }
  iconv_close(converter);
  EXPECT_EQ(compared, 6879);  // the characters of JIS X 0208
}

}  // namespace
}  // namespace kest
