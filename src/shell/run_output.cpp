/*
 * Writes trace lines, each turned from CP932 into one UTF-8 line, to a file or standard output,
 * and writes the variable dump as tab-separated lines.
 */
#include "shell/run_output.h"

#include <iostream>
#include <stdexcept>
#include <vector>

#include "core/cp932.h"
#include "params/param_collection.h"
#include "params/variable_dump.h"

namespace kest::shell {

TraceFile::TraceFile(const std::string& path) : out_(&std::cout) {
  // "-" leaves out_ on std::cout and opens no file.
  if (path == "-") return;
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) throw std::runtime_error(path + ": cannot write the trace file");
  out_ = &file_;
}

void TraceFile::Write(std::string_view cp932_line) { *out_ << cp932::ToUtf8OneLine(cp932_line) << '\n'; }

void TraceFile::Flush() { out_->flush(); }

void DumpVariables(const TParamCollection& params, std::ostream& out) {
  // Each dumped variable gives one line, in the order DumpedVariables gives them.
  for (const DumpedVariable& variable : DumpedVariables(params))
    out << variable.name << '\t' << variable.scope << '\t' << variable.type << '\t' << variable.value << '\n';
}

}  // namespace kest::shell
