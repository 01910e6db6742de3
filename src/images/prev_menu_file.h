#pragma once
// Menu files of the preview menu: picture buttons laid out in the editor (little-endian; a string
// is an int32 length then its bytes).
//
//   "KestPrevMenu" (12 bytes), version (3 ASCII digits; below 100 the file ends there)
//   width, height (2 × int32), button count (int32), then per button:
//     x, y; normal picture; capture-mask byte; name; hover, leave and clicked pictures;
//     from 101: disabled picture; from 103: disabled hover and disabled leave pictures;
//     enter, leave and click previews; from 102: disabled enter and disabled leave previews;
//     preview position x, y; cursor file.
//
// A bad signature, or a version below 100, gives an empty menu of size 0. A version above 103, or
// one that is not three digits, is refused. A damaged button is an error; the buttons before it
// stay. Paths are relative to the menu file's folder (see ResolveMenuPath).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"

namespace kest {

inline constexpr std::string_view kPrevMenuSignature = "KestPrevMenu";
inline constexpr std::int32_t kPrevMenuNewestVersion = 103;

struct PrevMenuButton {
  std::int32_t x = 0, y = 0;
  std::string normal;
  std::uint8_t capture_mask = 0;
  std::string name;  // as stored; DisplayName gives the name the player uses
  std::string hover, leave, clicked;
  std::string disabled;                        // from 101
  std::string disabled_hover, disabled_leave;  // from 103
  std::string enter_preview, leave_preview, click_preview;
  std::string disabled_enter_preview, disabled_leave_preview;  // from 102
  std::int32_t preview_x = 0, preview_y = 0;
  std::string cursor;
  friend bool operator==(const PrevMenuButton&, const PrevMenuButton&) = default;
};

struct PrevMenuFile {
  std::int32_t version = kPrevMenuNewestVersion;
  std::int32_t width = 0, height = 0;
  std::vector<PrevMenuButton> buttons;
};

struct PrevMenuRead {
  PrevMenuFile menu;
  bool has_signature = false;
  std::string error;  // empty, or what stopped the reading (the file, the offset and what)
};

// The name of button `index`: a new button is called "Button%.2d" before its stored name is read,
// so an empty stored name keeps that.
std::string ButtonDisplayName(const PrevMenuButton& button, std::size_t index);

PrevMenuRead ReadPrevMenuFile(ByteSpan data, const std::string& source);
// Writes the fields `menu.version` stores (a version outside 0..999 is written as 103).
Bytes WritePrevMenuFile(const PrevMenuFile& menu);

// A path stored in the menu file `menu_path` ("menu\sub\m.pmn") as a project file name: joined to
// the file's folder, each leading "..\" climbing one folder. Empty, a drive ("C:"), a leading "\"
// or ".." above the project's root name no file.
std::optional<std::string> ResolveMenuPath(std::string_view menu_path, std::string_view stored);

}  // namespace kest
