#pragma once
// How the built-in functions that reach beyond values get to the player: the game saves, the
// title's files, the screen and the desktop. The player fills it in (the project answers for
// saves and files, the shell for the screen and the desktop). This base class is what a player
// with nothing loaded answers: no saves, no files, no display modes, nothing opened, nothing
// captured; so without a host every such function gives its documented failure value.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_reader.h"

namespace kest {

struct DisplayModeInfo {
  std::int32_t width = 0, height = 0, bits_per_pixel = 0, refresh_rate = 0;
};

// SaveScreen's arguments: the file ("mem:" names a memory file), the size (0: the scene's), the
// screen (the active one, or the other) and what becomes of the file afterwards (1: deleted when
// the player ends, 2: listed in "install.dat" among the files the uninstaller removes).
struct SaveScreenRequest {
  std::string name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool other_screen = false;
  std::optional<std::int32_t> keep_mode;
};

class TFunctionHost {
 public:
  virtual ~TFunctionHost() = default;

  // ---- game saves: the caption of a slot ("" when it holds no save), and every slot's
  virtual std::string SaveCaption(std::int32_t /*slot*/) { return {}; }
  virtual std::vector<std::pair<std::int32_t, std::string>> SaveCaptions() { return {}; }

  // ---- the title's files (names are checked by the functions before they get here)
  virtual bool FileExists(const std::string& /*name*/) { return false; }
  // The content of a file made reachable first (another disk may be asked for); none when it
  // cannot be had.
  virtual std::optional<Bytes> ReadGameFile(const std::string& /*name*/) { return std::nullopt; }

  // ---- the screen
  virtual std::int32_t DisplayModeCount() { return 0; }
  virtual std::optional<DisplayModeInfo> DisplayMode(std::int32_t /*index*/) { return std::nullopt; }
  // Captures a screen into a layered image; whether it was written.
  virtual bool SaveScreen(const SaveScreenRequest& /*request*/) { return false; }

  // ---- the desktop
  // Opens a URL (already checked) with the desktop's default handler.
  virtual void OpenUrl(const std::string& /*url*/) {}
  // A title asked to change the desktop's wallpaper, which the player never does.
  virtual void WallpaperRefused() {}
};

// Whether a file name from a script stays inside the title: not empty, no ".." component, no
// leading "\" or "/" and no drive letter.
bool IsTitleRelativeName(std::string_view name);

}  // namespace kest
