#pragma once
// The words of message text without their markup: what a reader would copy out of the box.
// Characters are their CP932 bytes and a line break is "\n"; decoration (size, colour, ruby
// text, links), images, events, alignment and indents leave nothing.

#include <cstddef>
#include <span>
#include <string>

#include "text/elements.h"
#include "text/vx_word.h"

namespace kest {

// What an expression field (VAR) becomes.
enum class VarText {
  // "{expression}", and what the field produced is left out: for tools, where nothing is
  // evaluated and the source's own words are wanted.
  Expression,
  // The characters and line breaks the field produced (the elements marked `produced` after
  // it), none while it is not expanded: what the box shows.
  Produced,
};

// The plain text of `elements` (CP932).
std::string PlainText(std::span<const TWdElement> elements, VarText var_text);
// The plain text of the word's elements [first, end); a range past the list is cut at its end.
std::string PlainText(const TVxWord& word, std::size_t first, std::size_t end, VarText var_text);

}  // namespace kest
