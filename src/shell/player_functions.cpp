/*
 * Answers the built-in functions that reach the screen, the session's scene and files, and the
 * desktop, and passes save captions and game-file reads on to the project's host it wraps.
 * ConnectPlayerFunctions takes the host the function manager already holds, wraps it in this one
 * and puts the wrapper back.
 */
#include "shell/player_functions.h"

#include "objects/save_screen.h"
#include "platform/platform.h"
#include "shell/error_log.h"
#include "shell/player_session.h"
#include "shell/screen_man.h"

namespace kest::shell {

TPlayerFunctionHost::TPlayerFunctionHost(std::unique_ptr<TFunctionHost> project, PlayerSession& session,
                                         TScreenManager& screen, platform::Platform& platform, ErrorLog& log,
                                         PlayerFunctionSettings settings)
    : project_(project ? std::move(project) : std::make_unique<TFunctionHost>()),
      session_(session),
      screen_(screen),
      platform_(platform),
      log_(log),
      settings_(settings) {}

std::int32_t TPlayerFunctionHost::DisplayModeCount() { return screen_.ModeCount(); }

std::optional<DisplayModeInfo> TPlayerFunctionHost::DisplayMode(std::int32_t index) {
  // The index must name an existing mode: with three modes, 0 to 2 answer and -1 or 3 give
  // nothing.
  if (index < 0 || index >= screen_.ModeCount()) return std::nullopt;
  const platform::DisplayMode& mode = screen_.Modes()[static_cast<std::size_t>(index)];
  return DisplayModeInfo{mode.width, mode.height, mode.bits_per_pixel, mode.refresh_rate};
}

bool TPlayerFunctionHost::SaveScreen(const SaveScreenRequest& request) {
  return kest::SaveScreen(request, {.scene = session_.Scene(),
                                    .files = session_.Files(),
                                    .images = &session_.ImageCache(),
                                    .deletions = &session_.ExitDeletions()});
}

void TPlayerFunctionHost::OpenUrl(const std::string& url) {
  // With the network setting off the call returns without opening anything and without logging.
  if (!settings_.network) return;
  platform_.OpenWithDefaultHandler(url);
}

void TPlayerFunctionHost::WallpaperRefused() {
  // A line goes to the log on every call.
  log_.Line("SetWallPaper: the desktop's wallpaper is left as it is (the player does not change it)");
}

void ConnectPlayerFunctions(PlayerSession& session, TScreenManager& screen, platform::Platform& platform,
                            ErrorLog& log, PlayerFunctionSettings settings) {
  TSysFuncMan& functions = session.Functions();
  // TakeHost runs while the arguments are built, before SetHost installs the wrapper, so the
  // wrapper owns the previous host.
  functions.SetHost(
      std::make_unique<TPlayerFunctionHost>(functions.TakeHost(), session, screen, platform, log, settings));
}

}  // namespace kest::shell
