// kest compile and kest dump: titles from source and back.

#include <algorithm>
#include <iostream>

#include "command.h"
#include "core/errors.h"
#include "source/source_text.h"
#include "source/title_source.h"

namespace kest::tool {

namespace {

// Exactly one of -o and --pack must be given; RunCompile enforces this after parsing.
constexpr std::string_view kCompileUsage = "kest compile SRC_DIR (-o OUT_DIR | --pack FILE)";
constexpr std::string_view kDumpUsage =
    "kest dump TITLE -o SRC_DIR | kest dump FILE.ksb | kest dump kest.kpb | kest dump MENU_FILE | kest dump --regions REGION_FILE";

// Caps the per-error lines so a badly broken source tree does not flood the terminal; the total is
// still reported.
constexpr std::size_t kMaxErrorsShown = 50;

int Usage(std::string_view usage) {
  std::cerr << "usage: " << usage << "\n";
  return 2;
}

int RunCompile(std::span<const std::string> arguments) {
  source::CompileOptions options;
  // Options may come in any order around the source folder; a repeated -o or --pack keeps the last
  // value, and any second bare argument is a usage error.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-o" && i + 1 < arguments.size()) options.output_folder = arguments[++i];
    else if (arguments[i] == "--pack" && i + 1 < arguments.size()) options.archive = arguments[++i];
    else if (options.source_folder.empty() && !arguments[i].starts_with("-")) options.source_folder = arguments[i];
    else return Usage(kCompileUsage);
  }
  // empty() == empty() is true when both are missing or both are given. Example: "src -o out
  // --pack t.arc" fails here, while "src -o out" passes.
  if (options.source_folder.empty() || options.output_folder.empty() == options.archive.empty()) return Usage(kCompileUsage);
  try {
    const source::CompileReport report = source::CompileTitle(options);
    std::cout << "compiled " << report.pages << " pages";
    if (report.choice_files != 0) std::cout << ", " << report.choice_files << " region and menu files";
    std::cout << ", copied " << report.copied << " files\n";
    return 0;
  } catch (const source::SourceErrorList& list) {
    const std::vector<source::SourceError>& errors = list.All();
    // Example: 73 errors print the first 50, then "and 23 more", then the count line "73 errors,
    // nothing written".
    const std::size_t shown = std::min(errors.size(), kMaxErrorsShown);
    for (std::size_t i = 0; i < shown; ++i) std::cerr << "kest compile: " << ErrorText(errors[i]) << "\n";
    if (errors.size() > shown) std::cerr << "kest compile: and " << errors.size() - shown << " more\n";
    std::cerr << "kest compile: " << options.source_folder << ": " << errors.size()
              << (errors.size() == 1 ? " error" : " errors") << ", nothing written\n";
    return 1;
  }
}

int RunDump(std::span<const std::string> arguments) {
  // --regions is tested before the one-argument form, so "--regions FILE" is never taken for two
  // file names.
  if (arguments.size() == 2 && arguments[0] == "--regions") {
    std::cout << source::DumpRegionFile(arguments[1]);
    return 0;
  }
  if (arguments.size() == 1) {
    std::cout << source::DumpFile(arguments[0]);
    return 0;
  }
  // The title form is strictly "TITLE -o SRC_DIR" in that order.
  if (arguments.size() != 3 || arguments[1] != "-o") return Usage(kDumpUsage);
  const source::DumpReport report = source::DumpTitle(arguments[0], arguments[2]);
  // Warnings go to stderr but do not change the exit code; the dump still counts as done.
  for (const std::string& warning : report.warnings) std::cerr << "kest dump: " << warning << "\n";
  std::cout << "dumped " << report.pages << " pages, copied " << report.copied << " files\n";
  return 0;
}

}  // namespace

extern const Command kCompileCommand{"compile", "compiles title source into kest.kpb and pages (or one archive)",
                                     kCompileUsage, RunCompile};
extern const Command kDumpCommand{"dump", "writes a title, or one page or project file, back as source", kDumpUsage,
                                  RunDump};

}  // namespace kest::tool
