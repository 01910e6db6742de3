#include <gmock/gmock.h>

#include "core/cp932.h"
#include "glyphs/ipa_fonts.h"
#include "platform/font_list.h"

namespace kest::platform {
namespace {

using ::testing::Contains;
using ::testing::Not;

std::string Sjis(std::string_view utf8) { return cp932::FromUtf8(utf8); }

// The list's rules, on a list of faces made up for it.
TEST(FontList, KeepsJapaneseFacesByTheirJapaneseNames) {
  const std::vector<FontFace> faces = {
      {{"IPAGothic", "IPAゴシック"}, "IPAゴシック", true, true},
      {{"IPAPGothic", "IPA Pゴシック"}, "IPA Pゴシック", true, false},
      {{"DejaVu Sans"}, "", false, false},                   // no Japanese: left out
      {{"Kanji Mono"}, "", true, true},                      // no Japanese name: its first one
      {{"kanji mono"}, "", true, true},                      // the same name in other letters: once
      {{"A Name Longer Than Thirty One Bytes"}, "", true, false},
      {{"@Vertical"}, "", true, false},                      // a vertical face
      {{"Emoji 😀"}, "", true, false},                        // no CP932 form
  };
  const std::string all = FontListText(TitleFontNames(faces, FontPitch::kAny));
  EXPECT_EQ(all, Sjis("IPA Pゴシック\r\nIPAゴシック\r\nKanji Mono\r\nＭＳ Ｐゴシック\r\nＭＳ ゴシック"));
  const std::string fixed = FontListText(TitleFontNames(faces, FontPitch::kFixed));
  EXPECT_EQ(fixed, Sjis("IPAゴシック\r\nKanji Mono\r\nＭＳ ゴシック"));
  EXPECT_EQ(FontListText({}), "");
}

// The faces scripts/install-deps installs, through fontconfig.
TEST(FontList, ListsTheInstalledIpaFaces) {
  KEST_NEED_IPA_FONTS();
  const std::vector<FontFace> faces = ::kest::testing::SystemFonts()->Faces();
  const std::vector<std::string> all = TitleFontNames(faces, FontPitch::kAny);
  const std::vector<std::string> fixed = TitleFontNames(faces, FontPitch::kFixed);
  EXPECT_THAT(all, Contains(Sjis("IPAゴシック")));
  EXPECT_THAT(all, Contains(Sjis("IPA Pゴシック")));
  EXPECT_THAT(all, Contains(Sjis("ＭＳ ゴシック")));
  EXPECT_THAT(all, Contains(Sjis("ＭＳ Ｐ明朝")));
  EXPECT_THAT(fixed, Contains(Sjis("IPAゴシック")));
  EXPECT_THAT(fixed, Not(Contains(Sjis("IPA Pゴシック"))));
  EXPECT_THAT(fixed, Contains(Sjis("ＭＳ 明朝")));
  EXPECT_THAT(fixed, Not(Contains(Sjis("ＭＳ Ｐ明朝"))));
}

}  // namespace
}  // namespace kest::platform
