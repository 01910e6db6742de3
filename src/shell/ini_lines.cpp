/*
 * Splits INI text into views of its lines, finds sections, keys and values in them, and rebuilds
 * the text with chosen values set. The IniLine views point into the caller's text, so that text
 * must outlive them; SetIniValues keeps its added strings beside them. UpdateIniFile reads a file
 * whole, rewrites it through SetIniValues and writes the result back.
 */
#include "shell/ini_lines.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "core/cp932.h"
#include "core/errors.h"
#include "vfs/atomic_file.h"

namespace kest::shell {

std::vector<IniLine> SplitIniLines(std::string_view file) {
  std::vector<IniLine> lines;
  while (!file.empty()) {
    const std::size_t lf = file.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back({file, {}});
      break;
    }
    // "a\r\nb" gives {"a", "\r\n"} then {"b", ""}; a text ending in "\n" yields no empty last
    // line.
    const std::size_t text_end = lf > 0 && file[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back({file.substr(0, text_end), file.substr(text_end, lf + 1 - text_end)});
    file.remove_prefix(lf + 1);
  }
  return lines;
}

// A trailing CR is dropped along with blanks, so a stray CR counts as blank.
std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

namespace {

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimIniBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimIniBlanks(line.substr(1, close - 1));
}

}  // namespace

std::optional<IniSection> FindIniSection(const std::vector<IniLine>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto found = SectionName(lines[i].text);
    if (!found || !cp932::SameText(*found, name)) continue;
    // The section runs up to the next header line, so a key line belongs to the nearest header
    // above it.
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return IniSection{i, end};
  }
  return std::nullopt;
}

std::optional<IniKey> FindIniKey(const std::vector<IniLine>& lines, const IniSection& section, std::string_view key) {
  for (std::size_t i = section.header + 1; i < section.end; ++i) {
    const std::string_view text = lines[i].text;
    const std::string_view trimmed = TrimIniBlanks(text);
    // Blank lines and ";" comments are skipped before looking for "=", so "; a=b" is never a key.
    if (trimmed.empty() || trimmed.front() == ';') continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // The "=" offset comes from the untrimmed line, so value_start indexes the line as stored: in
    // "  DelayTime = 300" it is 13, pointing at " 300".
    if (cp932::SameText(TrimIniBlanks(text.substr(0, equals)), key)) return IniKey{i, equals + 1};
  }
  return std::nullopt;
}

std::optional<std::string_view> FindIniValue(const std::vector<IniLine>& lines, std::string_view section,
                                             std::string_view key) {
  const std::optional<IniSection> found_section = FindIniSection(lines, section);
  if (!found_section) return std::nullopt;
  const std::optional<IniKey> found = FindIniKey(lines, *found_section, key);
  if (!found) return std::nullopt;
  return TrimIniBlanks(lines[found->line].text.substr(found->value_start));
}

std::optional<std::int64_t> IniInteger(std::string_view text) {
  text = TrimIniBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // Hex needs a digit after the prefix: a bare "0x" stays decimal, parses only "0" and is
  // rejected.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole remainder must be digits; a second sign, trailing text or a value beyond int64 gives
  // nothing, so "-9223372036854775808" cannot be read.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

namespace {

// The first line break found in the file, so added lines match it; a file with none gets CR LF.
std::string_view LineEnding(const std::vector<IniLine>& lines) {
  for (const IniLine& line : lines)
    if (!line.ending.empty()) return line.ending;
  return "\r\n";
}

}  // namespace

std::string SetIniValues(std::string_view text, std::string_view section_name, std::span<const IniValue> values) {
  std::vector<IniLine> lines = SplitIniLines(text);
  const std::string ending(LineEnding(lines));
  // Replacement and added lines live here, so the views in `lines` stay valid.
  std::vector<std::string> made;
  // Each value adds at most one string and a missing section one more; reserving up front stops
  // the vector from moving strings, which would leave views of short, inline-held strings
  // dangling.
  made.reserve(values.size() * 2 + 1);
  std::optional<IniSection> section = FindIniSection(lines, section_name);
  if (!section) {
    // A new section goes at the end, on a line of its own.
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;
    made.push_back("[" + std::string(section_name) + "]");
    lines.push_back({made.back(), ending});
    // The new header is the section's only line, so end is one past it.
    section = IniSection{lines.size() - 1, lines.size()};
  }
  for (const IniValue& setting : values) {
    if (const std::optional<IniKey> key = FindIniKey(lines, *section, setting.key)) {
      IniLine& line = lines[key->line];
      // Everything after "=" is replaced, blanks included: "DelayTime = 300" becomes "DelayTime
      // =500".
      made.push_back(std::string(line.text.substr(0, key->value_start)) + setting.value);
      line.text = made.back();
      continue;
    }
    // A missing key goes after the section's last line that is not blank.
    std::size_t at = section->end;
    while (at > section->header + 1 && TrimIniBlanks(lines[at - 1].text).empty()) --at;
    // The loop stops at header + 1, so lines[at - 1] is at worst the header; if it has no line
    // break, as a file's final line may lack, one is given so the new key starts its own line.
    if (lines[at - 1].ending.empty()) lines[at - 1].ending = ending;
    made.push_back(std::string(setting.key) + "=" + setting.value);
    // With header 3, "a=1" at 4 and a blank line at 5 (end 6), at falls to 5 and the key lands
    // before the blank line.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), IniLine{made.back(), ending});
    // The section grows, so later values in the same call still search and insert within it.
    ++section->end;
  }
  std::string out;
  for (const IniLine& line : lines) out.append(line.text).append(line.ending);
  return out;
}

void UpdateIniFile(const std::string& path, std::string_view section, std::span<const IniValue> values) {
  const auto fail = [&](std::string_view why) {
    throw KestError(cp932::FromUtf8Lenient(path + ": " + std::string(why)));
  };
  std::string text;
  // Cleared first so a stale errno is not read as the open's failure; a stream that fails with
  // ENOENT or no errno counts as a missing file, and the rewrite starts from empty text.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) fail("cannot read the settings file");
    // The size is checked before anything is read, so an oversized file is neither loaded nor
    // replaced.
    if (static_cast<std::uint64_t>(size) > kMaxIniFileBytes)
      fail("the settings file is larger than 1 MiB; it is left as it is");
    in.seekg(0);
    text.resize(static_cast<std::size_t>(size));
    if (!in.read(text.data(), size)) fail("cannot read the settings file");
  } else if (errno != ENOENT && errno != 0) {
    fail(std::string("cannot read the settings file (") + std::strerror(errno) + ")");
  }
  const std::string rewritten = SetIniValues(text, section, values);
  WriteFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size()});
}

}  // namespace kest::shell
