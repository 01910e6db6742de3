#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "markup_support.h"
#include "text/vx_word.h"

namespace kest {
namespace {

// A word whose VAR values come from a table that the test changes between expansions; the
// expressions run are noted in order.
struct Fields {
  TVxWord word;
  std::map<std::string, std::optional<std::string>> values;
  std::vector<std::string> runs;

  explicit Fields(const std::string& utf8) {
    word.Evaluate = [this](const TWdOpeVar& var) -> std::optional<std::string> {
      runs.push_back(var.expression);
      const auto found = values.find(var.expression);
      return found == values.end() ? std::nullopt : found->second;
    };
    word.ParseMarkupSource(Sjis(utf8), 0);
  }
  // The reference count of the decoration the first VAR holds.
  std::int32_t VarLookCount() const {
    for (const TWdElement& element : word.Elements())
      if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&element))
        return word.Decorations()[(*var)->decoration].ref_count;
    return -1;
  }
};

TEST(WordExpand, ValuesFollowTheirFields) {
  struct Case {
    const char* value;  // nullptr: no value
    const char* shown;
  } cases[] = {
      {"12", "a{VAR n}12b"},
      {"a\rb", "a{VAR n}a{BR}bb"},
      {"x\ty\n", "a{VAR n}xyb"},  // other control characters are dropped
      {"", "a{VAR n}b"},
      {nullptr, "a{VAR n}b"},
      {"漢字", "a{VAR n}漢字b"},
  };
  for (const Case& c : cases) {
    Fields fields("a<VAR NAME=n>b");
    if (c.value) fields.values["n"] = Sjis(c.value);
    fields.word.Expand(0);
    EXPECT_EQ(Describe(fields.word), c.shown) << c.shown;
  }
}

TEST(WordExpand, ManyFieldsRunLastToFirstAndExpandAgainInPlace) {
  Fields fields("<VAR NAME=a>-<VAR NAME=b>-<VAR NAME=c>-<VAR NAME=a>");
  fields.values = {{"a", "1"}, {"b", "22"}, {"c", "3\r3"}};
  const std::int32_t held_by_source = fields.VarLookCount();
  fields.word.Expand(0);
  EXPECT_EQ(Describe(fields.word), "{VAR a}1-{VAR b}22-{VAR c}3{BR}3-{VAR a}1");
  EXPECT_EQ(fields.runs, (std::vector<std::string>{"a", "c", "b", "a"}));
  // Each produced character holds one count of the look: 1 + 2 + 2 + 1.
  EXPECT_EQ(fields.VarLookCount(), held_by_source + 6);

  // Expanding again replaces the old values, longer or shorter, and none leaves nothing.
  fields.values = {{"a", "xyz"}, {"b", std::nullopt}, {"c", "c"}};
  fields.word.Expand(0);
  EXPECT_EQ(Describe(fields.word), "{VAR a}xyz-{VAR b}-{VAR c}c-{VAR a}xyz");
  EXPECT_EQ(fields.VarLookCount(), held_by_source + 7);

  // A range expands only the fields inside it: elements 4..7 are "-{VAR b}-{VAR c}".
  fields.values = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  fields.runs.clear();
  fields.word.Expand(4, 7);
  EXPECT_EQ(Describe(fields.word), "{VAR a}xyz-{VAR b}B-{VAR c}C-{VAR a}xyz");
  EXPECT_EQ(fields.runs, (std::vector<std::string>{"c", "b"}));

  fields.word.Collapse(0);
  EXPECT_EQ(Describe(fields.word), "{VAR a}-{VAR b}-{VAR c}-{VAR a}");
  EXPECT_EQ(fields.VarLookCount(), held_by_source);
}

}  // namespace
}  // namespace kest
