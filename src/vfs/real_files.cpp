/*
 * Maps names from title data (CP932, "\" or "/" separated, any ASCII case) onto real paths of the
 * Linux file system, and reads those files and their time stamps. SplitName cuts a name into
 * components without splitting a double-byte character, and IsContainedName rejects the components
 * and prefixes that could reach outside the folder. Resolve then walks the components one by one,
 * converting each to UTF-8 and asking FindEntry for the exact name or a case-insensitive match.
 * Load, IsFile and the DOS time helpers work on the real path that results.
 */
#include "vfs/real_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"

namespace kest::real_files {

// parts starts with one empty string so the first character has a part to join, and each separator
// opens a new one: "\pics\b.png" gives "", "pics" and "b.png", and the empty part is dropped
// below.
std::vector<std::string> SplitName(std::string_view name) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = cp932::CharLength(name, i);
    // Only a one-byte character counts as a separator, so a trail byte equal to '\' stays inside
    // its character.
    if (length == 1 && (name[i] == '\\' || name[i] == '/')) {
      parts.emplace_back();
    } else {
      parts.back().append(name.substr(i, length));
    }
    i += length;
  }
  // Empty parts from leading, trailing or doubled separators go, and so do "." parts. ".." is kept
  // so that IsContainedName can refuse it.
  std::erase_if(parts, [](const std::string& part) { return part.empty() || part == "."; });
  return parts;
}

namespace {

// ASCII case folding is safe on UTF-8: bytes of multi-byte sequences are never ASCII.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only 'A' to 'Z' are shifted by 32 to lower case; every other byte must match as it is.
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entry of `folder` named `component`: the exact name when it exists, else the first entry
// that differs only in ASCII case.
}  // namespace

// folder must be empty or end in "/", because the component is appended directly (Resolve arranges
// this). lstat accepts any kind of entry. Only when the exact name is absent is the folder listed,
// and the first match in readdir order wins.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& component) {
  const std::string exact = folder + component;
  struct stat info {};
  if (::lstat(exact.c_str(), &info) == 0) return exact;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return std::nullopt;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (SameIgnoringAsciiCase(entry->d_name, component)) return folder + entry->d_name;
  }
  return std::nullopt;
}

bool IsContainedName(std::string_view name) {
  // A leading separator is harmless: the name is always joined to a folder, as the player did.
  if (name.empty()) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  // Any name whose second byte is ':' is refused, whatever follows.
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  for (const std::string& part : SplitName(name))
    if (part == "..") return false;
  return true;
}

std::optional<std::string> Resolve(const std::string& folder, std::string_view name) {
  if (!IsContainedName(name)) return std::nullopt;
  // A trailing "/" is added only when one is missing, so "game" and "game/" both give "game/" and
  // an empty folder stays empty.
  std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::vector<std::string> parts = SplitName(name);
  // A name made only of separators and "." parts names nothing, not even the folder itself.
  if (parts.empty()) return std::nullopt;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string component;
    try {
      component = cp932::ToUtf8(parts[i]);
    } catch (const KestError&) {
      return std::nullopt;  // a name with no file-system form cannot name a file
    }
    std::optional<std::string> found = FindEntry(path, component);
    if (!found) return std::nullopt;
    path = *found;
    // The slash goes between components only. Folder "game" and name "PICS\B.PNG" give
    // "game/pics", then "game/pics/b.png" when the disk has them in lower case.
    if (i + 1 < parts.size()) path += '/';
  }
  return path;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Bytes Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw KestError(cp932::FromUtf8Lenient(path + ": cannot open"));
  struct stat info {};
  Bytes bytes;
  // The fstat size only reserves room. Reading goes on until read returns 0, so a file whose size
  // differs from its stat is still read whole.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ::close(fd);
      throw KestError(cp932::FromUtf8Lenient(path + ": cannot read"));
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  // The year is stored as an offset from 1980 in 7 bits, so 0 to 127 gives 1980 to 2107.
  if (year < 1980 || year > 2107) return 0;
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  // The date has year offset in bits 9–15, month in 5–8 and day in 0–4. The time has hour in
  // 11–15, minute in 5–10 and seconds halved in 0–4, so 59 seconds stores 29 and reads back as 58.
  const auto time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
  return static_cast<std::int32_t>(date << 16 | time);
}

std::int32_t DosTimeStamp(std::time_t modified) {
  std::tm local {};
  // A time that localtime_r cannot convert gives 0, the same as an unrepresentable year.
  if (!::localtime_r(&modified, &local)) return 0;
  return PackDosTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::int32_t DosTimeStampOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? DosTimeStamp(info.st_mtime) : 0;
}

std::string FormatDosTimeStamp(std::int32_t stamp) {
  // 0 is what PackDosTime and DosTimeStampOf give when there is no stamp.
  if (stamp == 0) return "-";
  const auto bits = static_cast<std::uint32_t>(stamp);
  const unsigned date = bits >> 16, time = bits & 0xFFFF;
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

}  // namespace kest::real_files
