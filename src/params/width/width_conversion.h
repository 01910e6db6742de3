#pragma once
// Half-width and full-width text. Japanese text mixes one-byte characters (ASCII and the
// half-width katakana of JIS X 0201) with two-byte Shift-JIS characters (JIS X 0208); scripts turn
// one form into the other with HanToZen and ZenToHan. EucToSjis turns EUC-JP, the encoding many
// Japanese web servers send, into Shift-JIS for the HTTP component.
//
// Every conversion reads its input byte by byte and never past the end: a lead byte that ends
// the text is dropped.

#include <string>
#include <string_view>

namespace kest {

// Half-width to full-width: ASCII from the blank to "~" and the half-width kana become their
// full-width characters (a kana followed by a voiced or semi-voiced sound mark that combines with
// it becomes one voiced kana); two-byte characters are kept; every other byte is dropped (control
// characters, 0x7F, 0x80, 0xA0 and bytes above 0xDF that start no character).
//
//   HanToZen("AB1") == "ＡＢ１";  HanToZen("ｶﾞｷ") == "ガキ";  HanToZen("ｳﾞ") == "ウ゛"
std::string HanToZen(std::string_view text);

// Full-width to half-width: the full-width characters HanToZen produces become their one-byte
// forms again (a voiced kana gives the kana and the sound mark; the left double quotation mark
// gives a double quote as well); other two-byte characters (kanji, hiragana, symbols without a
// half-width form) are dropped; one-byte characters are kept.
std::string ZenToHan(std::string_view text);

// EUC-JP to Shift-JIS. ASCII, 0x80 and 0xFF are copied; 0x8E and a half-width kana give the
// kana; two bytes from 0xA1 to 0xFE give the JIS X 0208 character in Shift-JIS. What Shift-JIS
// cannot carry, or what is not EUC-JP, becomes one geta mark 〓 (0x81 0xAC): a JIS X 0212
// character (0x8F and two bytes), a byte from 0x81 to 0x8D or 0x90 to 0xA0, and a first byte
// whose second byte does not belong to it (that byte is then read again).
std::string EucToSjis(std::string_view text);

}  // namespace kest
