#pragma once
// The player's comforts, beyond what the titles' own player offered. None of them changes what a
// title sees: its keys, script, variables, timing and saves are the same with or without them
// (fast-forward only runs the title's frames more often per presented frame). Each is off or
// invisible until its key is pressed:
//
//   Alt+S, F12      a screenshot of the scene as the window shows it, as a new PNG file
//   Tab (held)      fast-forward: each presented frame runs kFastForwardFrames of the title
//   Ctrl+Tab        fast-forward on or off
//   Ctrl+C          the message page now shown, as text, to the clipboard (a focused text field
//                   keeps Ctrl+C for itself)
//   F9              reading each new message page aloud on or off (speech-dispatcher)
//   Ctrl+M          mute or unmute all sound
//   Ctrl+Up/Down    the master volume in 10 % steps
//
// The volume and mute are kept per title in the player's own settings file. These keys are the
// player's: the title never sees them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/speech.h"
#include "scenario/date_clock.h"
#include "shell/comforts/comfort_settings.h"
#include "shell/comforts/notice_banner.h"

namespace kest {
class TKestBaseList;
}
namespace kest::media {
class TMixer;
}

namespace kest::shell {

inline constexpr std::uint32_t kFastForwardFrames = 8;

struct ComfortServices {
  platform::Platform& platform;
  platform::Display& display;
  WindowPicture& picture;
  ui::UiText& ui_text;
  TKestBaseList& scene;
  media::TMixer* mixer = nullptr;                // none: a run without sound
  std::string title;                             // CP932, names screenshots and the settings section
  std::function<void(const std::string&)> log;   // one UTF-8 line for the user
  std::function<CivilTime()> now;                // the local time that names screenshots
};

struct ComfortOptions {
  std::optional<std::filesystem::path> screenshot_dir;  // none: DefaultScreenshotFolder()
  std::optional<std::filesystem::path> settings_file;   // none: the settings last for the run only
  std::function<platform::SpeechOpen()> open_speech = platform::OpenSystemSpeech;
};

class PlayerComforts {
 public:
  PlayerComforts(ComfortServices services, ComfortOptions options);
  ~PlayerComforts();
  PlayerComforts(const PlayerComforts&) = delete;
  PlayerComforts& operator=(const PlayerComforts&) = delete;

  // A key event while the player is in the foreground; `control` and `alt` are the modifiers held.
  // Answers whether it was one of the player's keys (the title then does not get it).
  bool HandleKey(const platform::InputEvent& event, bool control, bool alt);
  // The player went to the background: a held Tab is let go.
  void Deactivated() { tab_held_ = false; }

  // How many of the title's frames each presented frame runs.
  std::uint32_t FramesPerPass() const { return tab_held_ || fast_forward_locked_ ? kFastForwardFrames : 1; }
  // After each pass of the frame loop: notices expire.
  void AfterPass() { notice_.Expire(services_.platform.Tick()); }

  const ComfortSettings& Settings() const { return settings_; }
  const NoticeBanner& Notice() const { return notice_; }

 private:
  void TakeScreenshot();
  void CopyPageText();
  void ToggleReadAloud();
  void ChangeVolume(std::int32_t step_percent);
  void ToggleMute();
  void ApplyVolume();
  std::string VolumeText() const;
  void ShowNotice(std::vector<NoticeBanner::Line> lines);
  void PageStarted(const std::string& cp932_text);

  ComfortServices services_;
  ComfortOptions options_;
  NoticeBanner notice_;
  ComfortSettingsFile settings_file_;
  ComfortSettings settings_;
  bool tab_held_ = false;
  bool fast_forward_locked_ = false;
  std::optional<std::string> page_text_;  // CP932: the page a message box last started to show
  bool read_aloud_ = false;
  std::unique_ptr<platform::SpeechSink> speech_;
  bool speech_missing_said_ = false;
};

}  // namespace kest::shell
