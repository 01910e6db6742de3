#pragma once
// The font lists titles read ("@Fonts", "@FixedFonts"): the faces that can draw Japanese text,
// by their Japanese family names, as a Windows program would list them.
//
//   std::string fonts = FontListText(TitleFontNames(catalog.Faces(), FontPitch::kAny));
//   // "IPAゴシック\r\nIPA明朝\r\n...\r\nＭＳ ゴシック" in CP932

#include <span>
#include <string>
#include <vector>

#include "platform/font_catalog.h"

namespace kest::platform {

enum class FontPitch { kAny, kFixed };

// The CP932 names of the outline faces that cover Japanese (fixed-pitch ones only when asked),
// each by its Japanese family name (else its first); and the four faces titles name ("ＭＳ
// ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝") when the free face each maps to is
// among them, with that face's pitch. Names longer than 31 bytes, without a CP932 form, or
// beginning with "@" are left out. Unsorted; duplicates possible.
std::vector<std::string> TitleFontNames(std::span<const FontFace> faces, FontPitch pitch);

// The list's text: the names sorted without regard to case, each once, a CR LF after each, and
// the whole trimmed of blanks and control characters at both ends (so no break after the last).
std::string FontListText(std::vector<std::string> names);

}  // namespace kest::platform
