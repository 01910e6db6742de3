/*
 * Reads and writes preview-menu files: a signature, three version digits, then the menu size and
 * its buttons. SyncButton states the button field order once; ReadIo drives it to fill a button
 * and WriteIo to emit one, so both directions keep the same version gates. ResolveMenuPath uses
 * PathParts to turn a path stored in a menu into a project file name.
 */
#include "images/prev_menu_file.h"

#include <cstdio>

#include "core/byte_writer.h"
#include "core/cp932.h"
#include "core/errors.h"

namespace kest {
namespace {

// The fields of one button in file order, with the version that brought them; the reader and the
// writer walk the same list.
template <typename Button, typename Io>
void SyncButton(Button& b, std::int32_t version, Io&& io) {
  // The built-in comma operator sequences its left operand before its right, so each pair is read
  // or written in the order shown.
  io.Int(b.x), io.Int(b.y);
  io.Text(b.normal);
  io.Byte(b.capture_mask);
  io.Text(b.name);
  io.Text(b.hover), io.Text(b.leave), io.Text(b.clicked);
  // The gates use >, so 101 adds disabled, 102 the two disabled previews below, and 103 disabled
  // hover and leave.
  if (version > 100) io.Text(b.disabled);
  if (version > 102) io.Text(b.disabled_hover), io.Text(b.disabled_leave);
  io.Text(b.enter_preview), io.Text(b.leave_preview), io.Text(b.click_preview);
  if (version > 101) io.Text(b.disabled_enter_preview), io.Text(b.disabled_leave_preview);
  io.Int(b.preview_x), io.Int(b.preview_y);
  io.Text(b.cursor);
}

struct ReadIo {
  ByteReader& r;
  void Int(std::int32_t& v) { v = r.I32(); }
  void Byte(std::uint8_t& v) { v = r.U8(); }
  void Text(std::string& v) { v = r.LString(); }
};

// Takes fields by value, so SyncButton can be instantiated with a const button on the write side.
struct WriteIo {
  ByteWriter& w;
  void Int(std::int32_t v) { w.I32(v); }
  void Byte(std::uint8_t v) { w.U8(v); }
  void Text(const std::string& v) { w.LString(v); }
};

// The smallest button record: two ints, a byte, eight (or more) empty strings, two ints.
constexpr std::size_t kMinButtonBytes = 4 * 4 + 1 + 8 * 4;

// The non-empty names between "\" or "/" separators, stepping over double-byte characters (whose
// second byte may be a "\").
std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A lead byte and the byte after it stay together even when that second byte is 0x5C; a lead
    // byte that ends the text is kept as an ordinary character.
    if (cp932::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      part += c, part += path[++i];
    } else if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

}  // namespace

std::string ButtonDisplayName(const PrevMenuButton& button, std::size_t index) {
  if (!button.name.empty()) return button.name;
  char name[32];
  // %.2zu pads to at least two digits: index 3 gives Button03, 12 gives Button12 and 123 gives
  // Button123.
  std::snprintf(name, sizeof name, "Button%.2zu", index);
  return name;
}

PrevMenuRead ReadPrevMenuFile(ByteSpan data, const std::string& source) {
  PrevMenuRead result;
  // Overrides the struct's default of 103, so a file without a signature reports version 0.
  result.menu.version = 0;
  ByteReader reader(data, source);
  try {
    if (reader.Remaining() < kPrevMenuSignature.size() || reader.Chars(kPrevMenuSignature.size()) != kPrevMenuSignature)
      return result;  // not a menu file: no buttons, size 0
    result.has_signature = true;
    const std::size_t at = reader.Position();
    const std::string digits = reader.Remaining() >= 3 ? reader.Chars(3) : std::string();
    if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
      result.error = ErrorText(FormatError(source, at, "the version is not three digits"));
      return result;
    }
    const std::int32_t version = std::stoi(digits);
    if (version > kPrevMenuNewestVersion) {
      result.error = ErrorText(FormatError(source, at, "menu file version " + digits + " is newer than this player reads (at most " +
                                                           std::to_string(kPrevMenuNewestVersion) + ")"));
      return result;
    }
    result.menu.version = version;
    // Versions 000 to 099 stop after the digits, leaving width, height and buttons empty.
    if (version < 100) return result;
    result.menu.width = reader.I32();
    result.menu.height = reader.I32();
    // The stored count passes through reader.Count with the 49-byte smallest record before it
    // sizes the reserve.
    const std::size_t count = reader.Count(reader.I32(), kMinButtonBytes, "button count");
    result.menu.buttons.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      PrevMenuButton button;
      SyncButton(button, version, ReadIo{reader});
      // Each button is stored as soon as it is complete, so when a FormatError stops the reading
      // the earlier buttons remain in the result.
      result.menu.buttons.push_back(std::move(button));
    }
  } catch (const FormatError& error) {
    result.error = ErrorText(error);
  }
  return result;
}

Bytes WritePrevMenuFile(const PrevMenuFile& menu) {
  // Out-of-range versions fall back so that %03d prints exactly three digits; a version of 5 is
  // written as "005".
  const std::int32_t version = (menu.version < 0 || menu.version > 999) ? kPrevMenuNewestVersion : menu.version;
  ByteWriter writer;
  writer.Raw(kPrevMenuSignature);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(version));
  writer.Raw(std::string_view(digits, 3));
  if (version < 100) return writer.Take();
  writer.I32(menu.width), writer.I32(menu.height);
  writer.I32(static_cast<std::int32_t>(menu.buttons.size()));
  for (const PrevMenuButton& button : menu.buttons) SyncButton(button, version, WriteIo{writer});
  return writer.Take();
}

std::optional<std::string> ResolveMenuPath(std::string_view menu_path, std::string_view stored) {
  if (stored.empty() || stored.front() == '\\' || stored.front() == '/') return std::nullopt;
  if (stored.size() >= 2 && stored[1] == ':') return std::nullopt;  // a drive
  // Example: for menu "menu\sub\m.pmn" and stored "..\pic\a.bmp", folders become [menu, sub], the
  // ".." removes sub, and the result is "menu\pic\a.bmp".
  std::vector<std::string> folders = PathParts(menu_path);
  if (!folders.empty()) folders.pop_back();  // the menu file's own name
  std::vector<std::string> parts = PathParts(stored);
  std::size_t first = 0;
  for (; first < parts.size() && parts[first] == ".."; ++first) {
    if (folders.empty()) return std::nullopt;  // above the root
    folders.pop_back();
  }
  // A stored path made only of ".." steps names a folder, not a file.
  if (first == parts.size()) return std::nullopt;
  std::string joined;
  for (const std::string& folder : folders) joined += folder + "\\";
  for (std::size_t i = first; i < parts.size(); ++i) {
    // ".." further in would climb past the folder the prefix settled, and ":" belongs only to a
    // drive ("..\C:\x"): such paths name nothing.
    if (parts[i] == ".." || parts[i].find(':') != std::string::npos) return std::nullopt;
    joined += parts[i];
    if (i + 1 < parts.size()) joined += '\\';
  }
  return joined;
}

}  // namespace kest
