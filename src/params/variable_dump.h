#pragma once
// The variables as text, for the player's --dump-vars and the tools that show a saved game:
// every variable but the system ones, sorted by name, each with its scope (global, local, auto
// or status), its type (int, float, bool or str) and its value's own text (one line: CR and LF
// as \r and \n), an array as its elements' texts joined by "," inside "[" and "]" (a value of
// one element in one dimension reads as a scalar). All UTF-8.

#include <string>
#include <vector>

namespace kest {

class TParamCollection;

struct DumpedVariable {
  std::string name;
  std::string scope;
  std::string type;
  std::string value;
};

std::vector<DumpedVariable> DumpedVariables(const TParamCollection& params);

}  // namespace kest
