/*
 * Names screenshot files after a title and a time and writes a PNG under the first free name in a
 * folder. ScreenshotBaseName makes the title fit a file name and appends the stamp.
 * WriteNewScreenshot encodes, makes the folder, then tries the name bare, with "-2", "-3" and so
 * on, creating each file exclusively. Failures throw KestError naming the path.
 */
#include "shell/comforts/screenshot_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/cp932.h"
#include "core/errors.h"
#include "platform/png_writer.h"
#include "shell/user_folders.h"

namespace kest::shell {

namespace {

// File names stay well below the 255 bytes most file systems allow, with room for the time,
// a counter and the extension.
constexpr std::size_t kLongestTitleBytes = 180;
// Name attempts per base name: the bare name, then suffixes "-2" up to "-10000".
constexpr int kMostTries = 10000;

[[noreturn]] void Fail(const std::filesystem::path& path, std::string_view why) {
  throw KestError(cp932::FromUtf8Lenient(path.string() + ": " + std::string(why)));
}

}  // namespace

std::optional<std::filesystem::path> DefaultScreenshotFolder() {
  const std::optional<std::filesystem::path> pictures = UserFolder("XDG_PICTURES_DIR", "Pictures");
  if (!pictures) return std::nullopt;
  return *pictures / "kestplayer";
}

std::string ScreenshotBaseName(std::string_view title_utf8, const CivilTime& time) {
  std::string title;
  for (const char c : title_utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and both slashes become "_"; bytes from 0x80 up pass unchanged, so UTF-8
    // characters stay whole.
    title.push_back(byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' ? '_' : c);
  }
  if (title.size() > kLongestTitleBytes) {
    // Backs off continuation bytes: if byte 180 is the second byte of a two-byte character, the
    // cut lands on 179 and that whole character goes.
    std::size_t cut = kLongestTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    title.resize(cut);
  }
  // An empty title becomes "_", and a leading dot gets "_" before it so the file is not hidden.
  if (title.empty() || title.front() == '.') title.insert(title.begin(), '_');
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", static_cast<int>(time.year),
                static_cast<int>(time.month), static_cast<int>(time.day), static_cast<int>(time.hour),
                static_cast<int>(time.minute), static_cast<int>(time.second));
  return title + stamp;
}

std::filesystem::path WriteNewScreenshot(const std::filesystem::path& folder, std::string_view base_name,
                                         const platform::SurfaceView& picture) {
  // The picture is encoded before anything touches the disk.
  const Bytes png = platform::EncodePng(picture);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) Fail(folder, "cannot make the screenshot folder (" + made.message() + ")");
  for (int number = 1; number <= kMostTries; ++number) {
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    const std::filesystem::path path = folder / (std::string(base_name) + suffix + ".png");
    // "x": the file is made here or not at all, so an existing one is never touched.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wbx"), &std::fclose);
    if (!file) {
      // EEXIST means the name is taken, so the next number is tried; any other failure ends the
      // search.
      if (errno == EEXIST) continue;
      Fail(path, std::string("cannot write the screenshot (") + std::strerror(errno) + ")");
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    // release() hands the stream to fclose so the deleter does not close it a second time; a
    // failed close can mean buffered bytes never reached the disk, and the partial file is
    // removed.
    if (!written || std::fclose(file.release()) != 0) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      Fail(path, "cannot write the screenshot (the disk may be full)");
    }
    return path;
  }
  Fail(folder, "has too many screenshots of this title taken in the same second");
}

}  // namespace kest::shell
