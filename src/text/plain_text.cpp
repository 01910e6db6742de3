/*
 * Turns element lists into plain CP932 text. Characters give their bytes and line breaks give
 * "\n". A VAR field gives either its braced expression or the produced elements after it, as
 * VarText picks. Other elements give nothing.
 */
#include "text/plain_text.h"

#include <algorithm>

namespace kest {

namespace {

void AppendCode(std::string& text, std::uint16_t code) {
  // A code above 0xFF holds its lead byte high, so 0x82A0 appends 0x82 and then 0xA0.
  if (code > 0xFF) text.push_back(static_cast<char>(code >> 8));
  text.push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

std::string PlainText(std::span<const TWdElement> elements, VarText var_text) {
  const bool produced_wanted = var_text == VarText::Produced;
  std::string text;
  for (const TWdElement& element : elements) {
    if (const auto* character = std::get_if<TWdChar>(&element)) {
      if (!character->produced || produced_wanted) AppendCode(text, character->code);
    } else if (const auto* line_break = std::get_if<TWdOpeReturn>(&element)) {
      if (!line_break->produced || produced_wanted) text += '\n';
    } else if (const auto* field = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) {
      // A field read from an old glyph stream carries only its compiled form: "{}".
      if (!produced_wanted) text += "{" + (*field)->expression + "}";
    }
  }
  return text;
}

std::string PlainText(const TVxWord& word, std::size_t first, std::size_t end, VarText var_text) {
  const std::span<const TWdElement> all(word.Elements());
  end = std::min(end, all.size());
  // Clamping first to the already cut end keeps end - first from wrapping: first 5 with end 3
  // gives an empty range.
  first = std::min(first, end);
  return PlainText(all.subspan(first, end - first), var_text);
}

}  // namespace kest
