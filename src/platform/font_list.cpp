/*
 * Builds the CP932 font lists titles read from the faces a catalogue reports. TitleFontNames takes
 * each Japanese-covering face by its Japanese name, then adds each Windows face name whose mapped
 * free family is among those faces. FontListText sorts, deduplicates and joins the collected
 * names. ListedName converts each name and filters it.
 */
#include "platform/font_list.h"

#include <algorithm>
#include <optional>

#include "core/cp932.h"
#include "core/errors.h"
#include "render/glyphs/face_resolver.h"

namespace kest::platform {

namespace {

// The longest face name a list holds: a Windows face name has room for 31 bytes.
constexpr std::size_t kMaxFaceNameBytes = 31;

// The faces of Japanese Windows that titles name, in UTF-8.
constexpr const char* kTitleFaces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

std::optional<std::string> ListedName(const std::string& utf8) {
  std::string name;
  try {
    name = cp932::FromUtf8(utf8);
  } catch (const KestError&) {
    return std::nullopt;
  }
  // The length is checked after conversion, so the 31-byte limit counts CP932 bytes, in which a
  // full-width character takes two.
  if (name.empty() || name.size() > kMaxFaceNameBytes || name.front() == '@') return std::nullopt;
  return name;
}

}  // namespace

std::vector<std::string> TitleFontNames(std::span<const FontFace> faces, FontPitch pitch) {
  std::vector<std::string> names;
  for (const FontFace& face : faces) {
    if (!face.covers_japanese || (pitch == FontPitch::kFixed && !face.fixed_pitch)) continue;
    const std::string& shown = face.japanese_family.empty() ? face.families.front() : face.japanese_family;
    if (const std::optional<std::string> name = ListedName(shown)) names.push_back(*name);
  }
  for (const char* title_face : kTitleFaces) {
    const std::string cp932_name = cp932::FromUtf8(title_face);
    // A Windows name with no mapped family is never listed; the `family &&` test below runs before
    // any_of, so the lambda dereferences the optional only when it holds a value.
    const std::optional<std::string> family = MappedFamily(cp932_name);
    const auto maps_to = [&](const FontFace& face) {
      // Unlike the first loop, kAny accepts a face of any pitch here, and kFixed demands a
      // fixed-pitch one.
      return face.covers_japanese && (pitch == FontPitch::kAny || face.fixed_pitch) &&
             std::find(face.families.begin(), face.families.end(), *family) != face.families.end();
    };
    if (family && std::any_of(faces.begin(), faces.end(), maps_to)) names.push_back(cp932_name);
  }
  return names;
}

std::string FontListText(std::vector<std::string> names) {
  // The stable sort keeps names that differ only in case in the order they arrived, so unique
  // keeps the first of each and drops the later neighbours SameText calls equal.
  std::stable_sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return cp932::CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return cp932::SameText(a, b); }),
              names.end());
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  // Trimming bytes up to 32 at both ends removes the CR LF after the last name, and also any blank
  // that starts the first name.
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace kest::platform
