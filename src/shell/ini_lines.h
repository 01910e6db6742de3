#pragma once
// The lines of an INI file as Windows' private-profile functions see them: "[section]" lines
// open a section, "key=value" lines inside one hold its keys, and everything else (comments after
// ";", blank lines, lines without "=") is kept as it stands. Section and key names are compared
// without regard to case, with blanks around them ignored; the first section of a name and the
// first key of a name within it are the ones read and written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kest::shell {

struct IniLine {
  std::string_view text;    // without its line ending
  std::string_view ending;  // "\r\n", "\n" or "" (the last line of a file without a final break)
};

std::vector<IniLine> SplitIniLines(std::string_view file);

std::string_view TrimIniBlanks(std::string_view text);

// The lines of the first section called `name`: from its header line to the line before the next
// header (or the end). Nothing when the file has no such section.
struct IniSection {
  std::size_t header = 0;
  std::size_t end = 0;  // one past the section's last line
};
std::optional<IniSection> FindIniSection(const std::vector<IniLine>& lines, std::string_view name);

// The first line of the section holding `key`, and where its value starts within that line.
struct IniKey {
  std::size_t line = 0;
  std::size_t value_start = 0;
};
std::optional<IniKey> FindIniKey(const std::vector<IniLine>& lines, const IniSection& section, std::string_view key);

// The value of `key` in the first section called `section`, blanks around it removed.
std::optional<std::string_view> FindIniValue(const std::vector<IniLine>& lines, std::string_view section,
                                             std::string_view key);

// An integer as the INI reader takes it: decimal, optionally signed, or hexadecimal after "0x".
std::optional<std::int64_t> IniInteger(std::string_view text);

struct IniValue {
  std::string_view key;
  std::string value;
};

// Rewrites `text` with `values` set in `section` by private-profile rules: the section and the key
// are found without regard to case and the value is replaced in place; a missing key is appended
// to its section, a missing section to the file. Every other line, comment and line ending is kept;
// new lines take the ending the file already uses (CR LF in a new file).
std::string SetIniValues(std::string_view text, std::string_view section, std::span<const IniValue> values);

// A settings file is a few lines; one larger than this is not ours to cut.
inline constexpr std::size_t kMaxIniFileBytes = 1u << 20;

// Reads the file (a missing one is empty), sets the values and replaces the file atomically.
// Raises KestError naming the file when it cannot be read or written, or when it is larger than
// kMaxIniFileBytes.
void UpdateIniFile(const std::string& path, std::string_view section, std::span<const IniValue> values);

}  // namespace kest::shell
