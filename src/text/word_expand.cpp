// Expression fields in message text, and the element bookkeeping around them.
//
// A VAR shows its expression's value in place: expanding it inserts one character element per
// character of the value right after it (a carriage return becomes a line break), in the VAR's
// look; collapsing removes them. Positions in the text that must survive another value (a saved
// reveal position) are counted in units, in which what a VAR produced counts nothing.

#include <algorithm>
#include <unordered_map>

#include "core/cp932.h"
#include "text/vx_word.h"

namespace kest {

namespace {

constexpr char kSavedLineBreak = '\x01';

template <typename T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& element) { return std::make_unique<T>(*element); }

// The elements a VAR's value becomes: a character per character in the VAR's look, a line break
// per carriage return; other control characters are dropped.
std::vector<TWdElement> ProducedBy(const TWdOpeVar& var, std::string_view value) {
  std::vector<TWdElement> produced;
  for (std::size_t at = 0; at < value.size();) {
    const auto lead = static_cast<unsigned char>(value[at]);
    if (lead == '\r') {
      produced.emplace_back(TWdOpeReturn{var.source_offset, false, true});
      ++at;
      continue;
    }
    std::uint16_t code = lead;
    std::size_t length = 1;
    if (cp932::IsLeadByte(lead) && at + 1 < value.size()) {
      code = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(value[at + 1]));
      length = 2;
    }
    at += length;
    if (code < 0x20) continue;
    produced.emplace_back(TWdChar{var.source_offset, var.decoration, var.link, var.wait, code, true});
  }
  return produced;
}

}  // namespace

std::optional<std::string> TVxWord::ValueOf(const TWdOpeVar& var) const {
  if (!var.expression.empty() && !VarValues.empty()) {
    const std::string prefix = var.expression + "=";
    for (const std::string& line : VarValues)
      if (line.starts_with(prefix)) {
        std::string value = line.substr(prefix.size());
        std::replace(value.begin(), value.end(), kSavedLineBreak, '\r');
        return value;
      }
  }
  // A VAR the saved values do not know (or no saved values): the expression runs.
  if (!Evaluate || expanding_depth_ > 0) return std::nullopt;
  ++expanding_depth_;
  std::optional<std::string> value;
  try {
    value = Evaluate(var);
  } catch (...) {
    --expanding_depth_;
    throw;
  }
  --expanding_depth_;
  return value;
}

void TVxWord::CollapseVar(std::size_t index) {
  auto& var = *std::get<std::unique_ptr<TWdOpeVar>>(elements_[index]);
  const std::size_t count = std::min<std::size_t>(var.produced_count, elements_.size() - index - 1);
  for (std::size_t i = index + 1; i <= index + count; ++i)
    if (const auto* character = std::get_if<TWdChar>(&elements_[i])) decorations_.Release(character->decoration);
  const auto begin = elements_.begin() + static_cast<std::ptrdiff_t>(index + 1);
  elements_.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
  var.produced_count = 0;
}

// The values are taken from the last VAR to the first (the order expressions run in), then the
// list is rebuilt once: inserting each value in place would move the rest of the list for every
// VAR.
void TVxWord::Expand(std::size_t first, std::int64_t last) {
  if (IsExpanding() || elements_.empty() || first >= elements_.size()) return;
  const std::size_t end = last < 0 || static_cast<std::uint64_t>(last) >= elements_.size()
                              ? elements_.size()
                              : static_cast<std::size_t>(last) + 1;
  std::vector<std::size_t> vars;
  for (std::size_t i = first; i < end; ++i)
    if (std::holds_alternative<std::unique_ptr<TWdOpeVar>>(elements_[i])) vars.push_back(i);
  if (vars.empty()) return;
  std::vector<std::optional<std::string>> values(vars.size());
  for (std::size_t v = vars.size(); v-- > 0;)
    values[v] = ValueOf(*std::get<std::unique_ptr<TWdOpeVar>>(elements_[vars[v]]));

  std::vector<TWdElement> rebuilt;
  rebuilt.reserve(elements_.size());
  std::size_t next = 0;  // the first element not yet moved over
  for (std::size_t v = 0; v < vars.size(); ++v) {
    const std::size_t index = vars[v];
    if (index < next) continue;  // produced by an earlier VAR, and dropped with its value
    for (; next <= index; ++next) rebuilt.push_back(std::move(elements_[next]));
    auto& var = *std::get<std::unique_ptr<TWdOpeVar>>(rebuilt.back());
    // What the VAR produced before goes.
    const std::size_t old_count = std::min<std::size_t>(var.produced_count, elements_.size() - next);
    for (std::size_t i = next; i < next + old_count; ++i)
      if (const auto* character = std::get_if<TWdChar>(&elements_[i])) decorations_.Release(character->decoration);
    next += old_count;
    var.produced_count = 0;
    if (!values[v]) continue;
    std::vector<TWdElement> produced = ProducedBy(var, *values[v]);
    std::int32_t characters = 0;
    for (const TWdElement& element : produced) characters += std::holds_alternative<TWdChar>(element) ? 1 : 0;
    if (characters > 0) decorations_.AddRef(var.decoration, characters);
    var.produced_count = static_cast<std::uint32_t>(produced.size());
    for (TWdElement& element : produced) rebuilt.push_back(std::move(element));
  }
  for (; next < elements_.size(); ++next) rebuilt.push_back(std::move(elements_[next]));
  elements_ = std::move(rebuilt);
}

void TVxWord::Collapse(std::size_t first, std::int64_t last) {
  if (IsExpanding() || elements_.empty() || first >= elements_.size()) return;
  std::size_t i = last < 0 || static_cast<std::uint64_t>(last) >= elements_.size() ? elements_.size() - 1
                                                                                     : static_cast<std::size_t>(last);
  for (;; --i) {
    if (std::holds_alternative<std::unique_ptr<TWdOpeVar>>(elements_[i])) CollapseVar(i);
    if (i == first) break;
  }
}

std::vector<std::string> TVxWord::PageText(std::size_t first, std::int64_t last) const {
  std::vector<std::string> lines;
  const std::size_t end = last < 0 || static_cast<std::uint64_t>(last) >= elements_.size()
                              ? elements_.size()
                              : static_cast<std::size_t>(last) + 1;
  for (std::size_t i = first; i < end; ++i) {
    const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&elements_[i]);
    if (var == nullptr) continue;
    std::string line = (*var)->expression + "=";
    const std::size_t produced_end = std::min(elements_.size(), i + 1 + (*var)->produced_count);
    for (std::size_t k = i + 1; k < produced_end; ++k) {
      if (const auto* character = std::get_if<TWdChar>(&elements_[k])) {
        if (character->code > 0xFF) line.push_back(static_cast<char>(character->code >> 8));
        line.push_back(static_cast<char>(character->code & 0xFF));
      } else {
        line.push_back(kSavedLineBreak);
      }
    }
    if (std::none_of(lines.begin(), lines.end(), [&](const std::string& held) {
          return held.compare(0, (*var)->expression.size() + 1, (*var)->expression + "=") == 0;
        }))
      lines.push_back(std::move(line));
  }
  return lines;
}

std::uint32_t TVxWord::UnitsBefore(std::size_t index) const {
  std::uint32_t units = 0;
  for (std::size_t i = 0; i < std::min(index, elements_.size()); ++i) units += UnitsOf(elements_[i]);
  return units;
}

std::size_t TVxWord::ElementAtUnits(std::uint32_t units) const {
  std::uint32_t passed = 0;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (passed >= units && UnitsOf(elements_[i]) > 0) return i;
    passed += UnitsOf(elements_[i]);
  }
  return elements_.size();
}

void TVxWord::AppendCopies(const TVxWord& other, std::size_t first, std::int64_t last) {
  const std::size_t end = last < 0 || static_cast<std::uint64_t>(last) >= other.elements_.size()
                              ? other.elements_.size()
                              : static_cast<std::size_t>(last) + 1;
  // Decorations and links are this word's own: each is found again (or added once) here.
  const auto look = [&](TDecorateList::Index index) { return decorations_.Acquire(other.decorations_[index]); };
  std::unordered_map<LinkIndex, LinkIndex> taken_links;
  const auto link = [&](LinkIndex index) {
    if (index == 0) return LinkIndex{0};
    const auto [at, added] = taken_links.try_emplace(index, 0);
    if (added) at->second = AddLink(other.Link(index));
    return at->second;
  };
  // Copied aside first: the other word may be this one.
  std::vector<TWdElement> copies;
  for (std::size_t i = first; i < end; ++i) {
    std::visit(
        [&](const auto& held) {
          using T = std::decay_t<decltype(held)>;
          if constexpr (std::is_same_v<T, TWdChar>) {
            TWdChar copy = held;
            copy.decoration = look(held.decoration);
            copy.link = link(held.link);
            copies.emplace_back(copy);
          } else if constexpr (std::is_same_v<T, std::unique_ptr<TWdOpeVar>>) {
            auto copy = CopyOf(held);
            copy->decoration = look(held->decoration);
            copy->link = link(held->link);
            copies.emplace_back(std::move(copy));
          } else if constexpr (std::is_same_v<T, std::unique_ptr<TWdImg>>) {
            auto copy = CopyOf(held);
            copy->link = link(held->link);
            copy->image.reset();
            copy->image_looked_up = false;
            copies.emplace_back(std::move(copy));
          } else if constexpr (std::is_same_v<T, std::unique_ptr<TWdOpeEvent>>) {
            copies.emplace_back(CopyOf(held));
          } else {
            copies.emplace_back(held);
          }
        },
        other.elements_[i]);
  }
  elements_.insert(elements_.end(), std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
}

namespace {

bool IsProduced(const TWdElement& element) {
  if (const auto* character = std::get_if<TWdChar>(&element)) return character->produced;
  if (const auto* line_break = std::get_if<TWdOpeReturn>(&element)) return line_break->produced;
  return false;
}

}  // namespace

void TVxWord::EraseElements(std::size_t first, std::size_t end) {
  end = std::min(end, elements_.size());
  if (IsExpanding() || first >= end) return;
  for (std::size_t i = first; i < end; ++i) {
    if (const auto* character = std::get_if<TWdChar>(&elements_[i])) decorations_.Release(character->decoration);
    if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&elements_[i])) decorations_.Release((*var)->decoration);
  }
  // A VAR before the range whose value reaches into it keeps count of what stays right after it.
  std::size_t at = first;
  while (at > 0 && IsProduced(elements_[at - 1])) --at;
  if (at > 0)
    if (auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&elements_[at - 1]))
      (*var)->produced_count = std::min<std::uint32_t>((*var)->produced_count, static_cast<std::uint32_t>(first - at));
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(first),
                  elements_.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace kest
