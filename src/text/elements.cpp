/*
 * Answers a text element's kind, source offset and unit count by visiting whichever alternative
 * the variant holds, by value or through a unique_ptr.
 */
#include "text/elements.h"

namespace kest {
namespace {

template <typename T>
const T& Deref(const T& element) { return element; }
template <typename T>
const T& Deref(const std::unique_ptr<T>& element) { return *element; }

WdKind KindOfElement(const TWdChar& character) { return character.produced ? WdKind::VarChar : WdKind::Char; }
WdKind KindOfElement(const TWdOpeReturn&) { return WdKind::Return; }
WdKind KindOfElement(const TWdOpeAlign&) { return WdKind::Align; }
WdKind KindOfElement(const TWdOpeIndent&) { return WdKind::Indent; }
WdKind KindOfElement(const TWdOpeUndent&) { return WdKind::Undent; }
WdKind KindOfElement(const TWdOpeEvent&) { return WdKind::Event; }
WdKind KindOfElement(const TWdOpeVar&) { return WdKind::Var; }
WdKind KindOfElement(const TWdImg&) { return WdKind::Img; }

}  // namespace

WdKind KindOf(const TWdElement& element) {
  // Overload resolution on the dereferenced type picks one of the KindOfElement overloads above;
  // an alternative without one would not compile.
  return std::visit([](const auto& held) { return KindOfElement(Deref(held)); }, element);
}

std::uint32_t SourceOffsetOf(const TWdElement& element) {
  return std::visit([](const auto& held) { return Deref(held).source_offset; }, element);
}

std::uint32_t UnitsOf(const TWdElement& element) {
  // Produced characters and produced line breaks count no units; every other element, images and
  // operators included, counts one.
  if (const auto* character = std::get_if<TWdChar>(&element)) return character->produced ? 0 : 1;
  if (const auto* line_break = std::get_if<TWdOpeReturn>(&element)) return line_break->produced ? 0 : 1;
  return 1;
}

}  // namespace kest
