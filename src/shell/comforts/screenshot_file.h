#pragma once
// Screenshots the player takes at the user's request (Alt+S, F12): PNG files named after the
// title and the local time, "TITLE-YYYYMMDD-HHMMSS.png", in $XDG_PICTURES_DIR/kestplayer/ (else
// ~/Pictures/kestplayer/). A name already taken gets "-2", "-3", ...: a file is never overwritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "scenario/date_clock.h"

namespace kest::shell {

// $XDG_PICTURES_DIR/kestplayer, else ~/Pictures/kestplayer; none without a home folder.
std::optional<std::filesystem::path> DefaultScreenshotFolder();

// "TITLE-YYYYMMDD-HHMMSS": the title (UTF-8) with the characters a file name cannot hold
// replaced by "_" and cut to a length file systems take.
std::string ScreenshotBaseName(std::string_view title_utf8, const CivilTime& time);

// Writes the picture as a new file in `folder` (made when missing) and answers its path. Throws
// KestError saying why when it cannot.
std::filesystem::path WriteNewScreenshot(const std::filesystem::path& folder, std::string_view base_name,
                                         const platform::SurfaceView& picture);

}  // namespace kest::shell
