#pragma once
// The shell's answer to the built-in functions that reach the screen and the desktop:
// GetDisplayMode (the screen manager's modes), SaveScreen (the session's scene, files and image
// cache), OpenUrl (the desktop's default handler, unless the run is kept off the network) and
// SetWallPaper (refused, said once on standard error). Saves and files go on to the project's
// host.

#include <memory>

#include "params/function_host.h"

namespace kest::platform {
class Platform;
}

namespace kest::shell {

class ErrorLog;
class PlayerSession;
class TScreenManager;

struct PlayerFunctionSettings {
  bool network = true;  // false: OpenUrl opens nothing (--no-network)
};

class TPlayerFunctionHost final : public TFunctionHost {
 public:
  TPlayerFunctionHost(std::unique_ptr<TFunctionHost> project, PlayerSession& session, TScreenManager& screen,
                      platform::Platform& platform, ErrorLog& log, PlayerFunctionSettings settings);

  std::string SaveCaption(std::int32_t slot) override { return project_->SaveCaption(slot); }
  std::vector<std::pair<std::int32_t, std::string>> SaveCaptions() override { return project_->SaveCaptions(); }
  bool FileExists(const std::string& name) override { return project_->FileExists(name); }
  std::optional<Bytes> ReadGameFile(const std::string& name) override { return project_->ReadGameFile(name); }

  std::int32_t DisplayModeCount() override;
  std::optional<DisplayModeInfo> DisplayMode(std::int32_t index) override;
  bool SaveScreen(const SaveScreenRequest& request) override;
  void OpenUrl(const std::string& url) override;
  void WallpaperRefused() override;

 private:
  std::unique_ptr<TFunctionHost> project_;
  PlayerSession& session_;
  TScreenManager& screen_;
  platform::Platform& platform_;
  ErrorLog& log_;
  PlayerFunctionSettings settings_;
};

// Puts the session's built-in functions on this screen and platform; the project's end takes the
// host off again, before the screen goes.
void ConnectPlayerFunctions(PlayerSession& session, TScreenManager& screen, platform::Platform& platform,
                            ErrorLog& log, PlayerFunctionSettings settings);

}  // namespace kest::shell
