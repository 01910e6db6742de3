/*
 * Carries out the player's own keys. The constructor loads the title's settings, applies the
 * volume to the mixer and chains itself onto the scene's page_started listener, which the
 * destructor clears. HandleKey picks the action for a key, and only the first press of a held key
 * runs it. Volume and mute changes are saved at once, and each action reports itself in the notice
 * banner. Page text is kept for copying and is read aloud when speech is on.
 */
#include "shell/comforts/player_comforts.h"

#include <algorithm>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "media/mixer.h"
#include "objects/scene_list.h"
#include "shell/comforts/screenshot_file.h"
#include "shell/messages.h"
#include "shell/ui/virtual_keys.h"

namespace kest::shell {

namespace {

constexpr std::uint8_t kKeyC = 0x43;
constexpr std::uint8_t kKeyM = 0x4D;
constexpr std::uint8_t kKeyS = 0x53;
constexpr std::uint8_t kKeyF9 = 0x78;
constexpr std::uint8_t kKeyF12 = 0x7B;
constexpr std::int32_t kVolumeStep = 10;

}  // namespace

PlayerComforts::PlayerComforts(ComfortServices services, ComfortOptions options)
    : services_(std::move(services)),
      options_(std::move(options)),
      notice_(services_.ui_text, services_.picture),
      settings_file_(options_.settings_file, cp932::ToUtf8Lenient(services_.title), services_.log) {
  settings_ = settings_file_.Load();
  ApplyVolume();
  // Another listener (the --text-out log) may have been there first; it keeps hearing.
  MessageServices& messages = services_.scene.Messages();
  // The earlier listener is moved into the lambda and called first, so both hear each page start.
  messages.page_started = [this, before = std::move(messages.page_started)](const PageStartReport& report) {
    if (before) before(report);
    PageStarted(report.text);
  };
}

// The whole listener is cleared, chained one included, so the lambda holding this cannot run after
// destruction.
PlayerComforts::~PlayerComforts() { services_.scene.Messages().page_started = nullptr; }

bool PlayerComforts::HandleKey(const platform::InputEvent& event, bool control, bool alt) {
  if (const auto* up = std::get_if<platform::KeyUp>(&event)) {
    // Only Tab's release is used: it ends the held fast-forward, and other releases go to the
    // title.
    if (up->virtual_key != ui::vk::kTab) return false;
    tab_held_ = false;
    return true;
  }
  const auto* down = std::get_if<platform::KeyDown>(&event);
  if (!down) return false;
  const std::uint8_t key = down->virtual_key;
  const bool first = down->repeat == platform::KeyRepeat::kFirst;
  // Which of the player's keys this is; a held key's repeats are the player's too, and do nothing.
  const auto act = [&](auto&& action) {
    if (first) action();
    return true;
  };
  // F12, Alt+S, Tab and F9 work without Control, so they come before the Control test below.
  if (key == kKeyF12 || (alt && key == kKeyS)) return act([&] { TakeScreenshot(); });
  if (key == ui::vk::kTab) {
    return act([&] {
      if (control) {
        fast_forward_locked_ = !fast_forward_locked_;
        ShowNotice({{Message(fast_forward_locked_ ? ShellMessage::FastForwardOn : ShellMessage::FastForwardOff)}});
      } else {
        tab_held_ = true;
      }
    });
  }
  if (key == kKeyF9) return act([&] { ToggleReadAloud(); });
  if (!control) return false;
  // A text field that has the focus copies its own selection.
  if (key == kKeyC && !services_.scene.FocusedField()) return act([&] { CopyPageText(); });
  if (key == kKeyM) return act([&] { ToggleMute(); });
  if (key == ui::vk::kUp) return act([&] { ChangeVolume(kVolumeStep); });
  if (key == ui::vk::kDown) return act([&] { ChangeVolume(-kVolumeStep); });
  return false;
}

void PlayerComforts::ShowNotice(std::vector<NoticeBanner::Line> lines) {
  notice_.Show(std::move(lines), services_.platform.Tick());
}

void PlayerComforts::TakeScreenshot() {
  const std::optional<std::filesystem::path> folder =
      options_.screenshot_dir ? options_.screenshot_dir : DefaultScreenshotFolder();
  if (!folder) {
    services_.log("no folder for screenshots: neither $XDG_PICTURES_DIR nor $HOME is set (use --screenshot-dir)");
    return;
  }
  // The scene as the window shows it, at the scene's size, without the notice of an earlier shot.
  notice_.Hide();
  services_.picture.Flush();
  const platform::Image window = services_.display.CaptureWindow();
  const platform::Size scene = services_.display.SceneSize();
  // The scene sits below the window's panel. top is clamped into the captured image, and the view
  // is cut to what the capture holds; for example, a 640x480 scene in a 640x500 capture with top
  // 30 keeps 470 rows.
  const int top = std::clamp(services_.display.PanelTop(), 0, window.size.height);
  const platform::SurfaceView shown{window.bgrx.data() + static_cast<std::ptrdiff_t>(top) * window.size.width * 4,
                                    static_cast<std::ptrdiff_t>(window.size.width) * 4,
                                    {std::min(scene.width, window.size.width),
                                     std::min(scene.height, window.size.height - top)}};
  try {
    const std::filesystem::path written = WriteNewScreenshot(
        *folder, ScreenshotBaseName(cp932::ToUtf8Lenient(services_.title), services_.now()), shown);
    services_.log("screenshot: " + written.string());
    ShowNotice({{Message(ShellMessage::ScreenshotSaved)}, {cp932::FromUtf8Lenient(written.string()), true}});
  } catch (const KestError& error) {
    services_.log(cp932::ToUtf8Lenient(error.what()));
  }
}

void PlayerComforts::PageStarted(const std::string& cp932_text) {
  page_text_ = cp932_text;
  if (read_aloud_ && speech_) speech_->Say(cp932::ToUtf8Lenient(cp932_text));
}

void PlayerComforts::CopyPageText() {
  if (!page_text_) return;
  services_.platform.SetClipboard(*page_text_);
  ShowNotice({{Message(ShellMessage::TextCopied)}});
}

void PlayerComforts::ToggleReadAloud() {
  // Speech is opened only on the first switch on. If it cannot be opened, the reason is logged
  // once per run and read aloud stays off.
  if (!read_aloud_ && !speech_) {
    platform::SpeechOpen opened = options_.open_speech();
    if (!opened.sink) {
      if (!speech_missing_said_) services_.log(opened.why);
      speech_missing_said_ = true;
      ShowNotice({{Message(ShellMessage::ReadAloudMissing)}});
      return;
    }
    speech_ = std::move(opened.sink);
  }
  read_aloud_ = !read_aloud_;
  ShowNotice({{Message(read_aloud_ ? ShellMessage::ReadAloudOn : ShellMessage::ReadAloudOff)}});
  // Switching on also reads the page already shown, not only the next one.
  if (read_aloud_ && page_text_) speech_->Say(cp932::ToUtf8Lenient(*page_text_));
}

std::string PlayerComforts::VolumeText() const {
  return FillMessage(Message(ShellMessage::VolumeLevel), {std::to_string(settings_.volume_percent)});
}

void PlayerComforts::ApplyVolume() {
  if (!services_.mixer) return;
  // Gain scales linearly from kUnityGain, so at 70 % it is kUnityGain*70/100, computed in 64 bits
  // before narrowing.
  const std::int64_t gain = settings_.muted ? 0 : std::int64_t{media::kUnityGain} * settings_.volume_percent / 100;
  services_.mixer->SetMasterGain(static_cast<std::int32_t>(gain));
}

void PlayerComforts::ChangeVolume(std::int32_t step_percent) {
  // The sum is clamped, so Up at 100 stays 100 and Down at 0 stays 0, and the file is saved even
  // then.
  settings_.volume_percent = std::clamp(settings_.volume_percent + step_percent, 0, 100);
  settings_.muted = false;  // turning the volume is wanting to hear it
  ApplyVolume();
  settings_file_.Save(settings_);
  ShowNotice({{VolumeText()}});
}

void PlayerComforts::ToggleMute() {
  settings_.muted = !settings_.muted;
  ApplyVolume();
  settings_file_.Save(settings_);
  // Unmuting shows the volume that comes back.
  ShowNotice({{settings_.muted ? Message(ShellMessage::SoundMuted) : VolumeText()}});
}

}  // namespace kest::shell
