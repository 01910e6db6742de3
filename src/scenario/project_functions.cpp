/*
 * Answers the built-in functions' questions about save captions and game files by forwarding them
 * to the project and the file manager.
 */
#include "scenario/project_functions.h"

#include "core/errors.h"
#include "scenario/project.h"
#include "vfs/file_manager.h"

namespace kest {

std::string TProjectFunctionHost::SaveCaption(std::int32_t slot) { return project_.SaveCaption(slot); }

std::vector<std::pair<std::int32_t, std::string>> TProjectFunctionHost::SaveCaptions() {
  return project_.SaveCaptions();
}

bool TProjectFunctionHost::FileExists(const std::string& name) { return files_.Exists(name); }

std::optional<Bytes> TProjectFunctionHost::ReadGameFile(const std::string& name) {
  // EnsureFile runs first, so a listed file on another disk can prompt for that disk. A refusal
  // gives no file.
  if (!project_.EnsureFile(name)) return std::nullopt;
  try {
    return files_.ReadFile(name);
  } catch (const KestError&) {
    return std::nullopt;  // a damaged archive entry reads as no file
  }
}

}  // namespace kest
