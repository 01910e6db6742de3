// kest pack, ls, unpack and verify: archives and save files from the command line.

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "archive_tool.h"
#include "command.h"
#include "core/progress_line.h"
#include "vfs/real_files.h"

namespace kest::tool {

namespace {

// "-o FILE" among the arguments, with the one positional argument the command takes.
struct InputAndOutput {
  // After parsing, an empty input or output means that argument was never given; version keeps
  // "102" unless --version is allowed and followed by a value.
  std::string input, output;
  std::string version = "102";
};

// Single pass: "-o" and "--version" take the next argument only when one follows, the first bare
// argument becomes the input, and anything else fails. That includes a second bare argument, an
// unknown dash option, or a trailing "-o" with nothing after it. A repeated "-o" keeps the last
// value. Example: {"dir", "-o", "x.arc"} gives input "dir", output "x.arc" and true, while {"dir",
// "-o"} gives false.
bool ParseInputAndOutput(std::span<const std::string> arguments, InputAndOutput& parsed, bool allow_version) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-o" && i + 1 < arguments.size()) {
      parsed.output = arguments[++i];
    } else if (allow_version && arguments[i] == "--version" && i + 1 < arguments.size()) {
      parsed.version = arguments[++i];
    } else if (parsed.input.empty() && !arguments[i].starts_with("-")) {
      parsed.input = arguments[i];
    } else {
      return false;
    }
  }
  // Only presence is checked here; whether the version text is acceptable is left to the caller.
  return !parsed.input.empty() && !parsed.output.empty();
}

// 2 is the exit code for bad arguments, so every parse failure in these commands ends with it.
int Usage(std::string_view usage) {
  std::cerr << "usage: " << usage << "\n";
  return 2;
}

constexpr std::string_view kPackUsage = "kest pack DIR -o FILE [--version 0|100|101|102]";
constexpr std::string_view kLsUsage = "kest ls FILE";
constexpr std::string_view kUnpackUsage = "kest unpack FILE -o DIR";
constexpr std::string_view kVerifyUsage = "kest verify FILE";

int RunPack(std::span<const std::string> arguments) {
  InputAndOutput parsed;
  if (!ParseInputAndOutput(arguments, parsed, true)) return Usage(kPackUsage);
  // The version is compared as text before std::stoi sees it, so "0100", "1e2" or "abc" are
  // rejected here and stoi only ever gets one of four valid strings.
  if (parsed.version != "0" && parsed.version != "100" && parsed.version != "101" && parsed.version != "102")
    return Usage(kPackUsage);
  std::uint64_t total = 0;
  // The error_code overloads keep a missing or unreadable folder from throwing while the total is
  // summed; PackFolder then raises its own "not a folder" error.
  std::error_code ignored;
  for (const auto& item : std::filesystem::recursive_directory_iterator(parsed.input, ignored))
    if (item.is_regular_file(ignored)) total += item.file_size(ignored);
  // The total is only the progress line's target: it also counts an archive lying inside the
  // folder, which PackFolder skips.
  ProgressLine progress(stderr, "pack", total);
  const std::size_t count = PackFolder(parsed.input, parsed.output, std::stoi(parsed.version), &progress);
  progress.Finish();
  std::cout << "packed " << count << " files into " << parsed.output << " (version " << parsed.version << ")\n";
  return 0;
}

int RunLs(std::span<const std::string> arguments) {
  if (arguments.size() != 1) return Usage(kLsUsage);
  const Listing listing = ListArchive(arguments[0]);
  std::cout << "# archive version " << listing.version << ", " << listing.entries.size() << " entries\n";
  for (const ListedEntry& entry : listing.entries) {
    // Fixed columns: size right-aligned in 12, method padded to 10, CRC as 8 hex digits, time
    // stamp in 19. snprintf truncates to the buffer, and the name is printed separately so it is
    // never cut.
    char line[96];
    std::snprintf(line, sizeof line, "%12lld  %-10s  %08X  %-19s  ", static_cast<long long>(entry.stored_size),
                  entry.stored ? "stored" : "compressed", entry.checksum,
                  real_files::FormatDosTimeStamp(entry.time_stamp).c_str());
    std::cout << line << entry.name << "\n";
  }
  return 0;
}

// Each problem goes to stderr and the summary to stdout. Example: 10 done and 2 problems print
// "unpacked 10 entries, 2 bad" and return 1; no problems return 0.
int PrintReport(const Report& report, std::string_view command, std::string_view done_verb) {
  for (const std::string& problem : report.problems) std::cerr << "kest " << command << ": " << problem << "\n";
  std::cout << done_verb << " " << report.done << " entries";
  if (!report.problems.empty()) std::cout << ", " << report.problems.size() << " bad";
  std::cout << "\n";
  return report.problems.empty() ? 0 : 1;
}

// What a progress line over the archive's entries counts to; 0 when it cannot be listed (the
// command itself then says why).
std::uint64_t StoredBytes(const std::string& archive_path) {
  // The archive is listed an extra time only to size the progress line. Any failure is swallowed,
  // because the unpack or verify call that follows raises the same error with its own message.
  try {
    std::uint64_t total = 0;
    for (const ListedEntry& entry : ListArchive(archive_path).entries) total += static_cast<std::uint64_t>(entry.stored_size);
    return total;
  } catch (const std::exception&) {
    return 0;
  }
}

int RunUnpack(std::span<const std::string> arguments) {
  InputAndOutput parsed;
  if (!ParseInputAndOutput(arguments, parsed, false)) return Usage(kUnpackUsage);
  // The total is read before unpacking, so an unreadable archive gives a zero-target progress line
  // and then the real error.
  ProgressLine progress(stderr, "unpack", StoredBytes(parsed.input));
  const Report report = UnpackArchive(parsed.input, parsed.output, &progress);
  progress.Finish();
  return PrintReport(report, "unpack", "unpacked");
}

int RunVerify(std::span<const std::string> arguments) {
  if (arguments.size() != 1) return Usage(kVerifyUsage);
  ProgressLine progress(stderr, "verify", StoredBytes(arguments[0]));
  const Report report = VerifyArchive(arguments[0], &progress);
  progress.Finish();
  return PrintReport(report, "verify", "verified");
}

}  // namespace

// These definitions are what main's command table points to; the name is matched exactly against
// the first argument.
extern const Command kPackCommand{"pack", "packs the files below DIR into an archive", kPackUsage, RunPack};
extern const Command kLsCommand{"ls", "lists an archive: size, stored or compressed, CRC, time, name", kLsUsage, RunLs};
extern const Command kUnpackCommand{"unpack", "writes every entry of an archive below DIR", kUnpackUsage, RunUnpack};
extern const Command kVerifyCommand{"verify", "inflates every entry and checks its CRC", kVerifyUsage, RunVerify};

}  // namespace kest::tool
