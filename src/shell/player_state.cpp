/*
 * Answers the system variables that depend on the pointer, keys, screen, fonts, MIDI ports and
 * focus, and hands every other variable number to the interpreter's state it wraps. Each read and
 * write switches on the variable's number, and the default case of each forwards to interpreter_,
 * so a number not listed here keeps the interpreter's behaviour. ConnectPlayerState first hooks
 * the scene's text fields to the platform's clipboard and text input, then builds the interpreter
 * state from the project's call manager and the session's clock and installs the wrapper in the
 * session's variable store.
 */
#include "shell/player_state.h"

#include <memory>

#include "media/managers.h"
#include "objects/scene_list.h"
#include "platform/font_list.h"
#include "platform/platform.h"
#include "scenario/interpreter_state.h"
#include "scenario/project.h"
#include "shell/player_session.h"
#include "shell/screen_man.h"

namespace kest::shell {

namespace {

// Numbers of the system variables answered here.
enum : std::uint8_t {
  // Numbers absent from this list, such as 7 or 9 to 11, reach the interpreter through the default
  // cases.
  kLClick = 1, kRClick = 2, kLPush = 3, kRPush = 4, kMouseX = 5, kMouseY = 6, kHistoryCount = 8, kScrWidth = 12,
  kScrHeight = 13, kPCTickCount = 15, kFonts = 24, kFixedFonts = 25, kFullScr = 26, kCGDither = 31, kKeyPush = 35,
  kKeyClick = 36, kDisplayModeCount = 37, kDisplayModeIndex = 38, kTitle = 39, kSoundON = 40, kActiveCompo = 41, kKeyRepeat = 42,
  kHistoryMaxCount = 43, kMidiPort = 45, kMidiPorts = 46, kWheelDown = 47, kWheelUp = 48,
};

// The key arrays: elements 0 to 255 are the keys, 256 and 257 the wheel this frame.
constexpr std::int32_t kKeyCount = 256;
constexpr std::int32_t kWheelDownElement = 256, kWheelUpElement = 257;

}  // namespace

TPlayerState::TPlayerState(std::unique_ptr<TSystemState> interpreter, TProject& project, TKestBaseList& scene,
                           TScreenManager& screen, platform::Platform& platform, platform::Display& display)
    : interpreter_(std::move(interpreter)),
      project_(project),
      scene_(scene),
      screen_(screen),
      platform_(platform),
      display_(display) {}

std::int32_t TPlayerState::ElementCount(std::uint8_t sys_index) {
  // Without a media manager the port list has no elements; with one the count is the current
  // number of ports.
  if (sys_index == kMidiPorts) return scene_.Media() ? static_cast<std::int32_t>(scene_.Media()->MidiPorts().size()) : 0;
  return interpreter_->ElementCount(sys_index);
}

std::int32_t TPlayerState::ReadInt(std::uint8_t sys_index, std::int32_t element) {
  switch (sys_index) {
    case kMouseX: return scene_.ActiveScreen().PointerX();
    case kMouseY: return scene_.ActiveScreen().PointerY();
    case kScrWidth: return project_.ScreenWidth;
    case kScrHeight: return project_.ScreenHeight;
    case kDisplayModeCount: return screen_.ModeCount();
    case kDisplayModeIndex: return screen_.SelectedMode;
    // The tick wraps at 2^32 milliseconds; scripts take it as a signed 32-bit number.
    case kPCTickCount: return static_cast<std::int32_t>(platform_.Tick());
    case kHistoryCount: return scene_.TextHistory().TotalSize();
    case kHistoryMaxCount: return scene_.TextHistory().HistoryMax;
    default: return interpreter_->ReadInt(sys_index, element);
  }
}

bool TPlayerState::ReadBool(std::uint8_t sys_index, std::int32_t element) {
  TKestBase& active = scene_.ActiveScreen();
  // Picks the key-state query by member pointer; elements 0 to 255 ask the scene, 256 and 257 read
  // the active screen's wheel flags, and any other element, such as -1 or 300, reads false.
  const auto key = [&](bool (TKestBaseList::*state)(std::uint8_t) const) {
    if (element >= 0 && element < kKeyCount) return (scene_.*state)(static_cast<std::uint8_t>(element));
    if (element == kWheelDownElement) return active.wheel_down;
    if (element == kWheelUpElement) return active.wheel_up;
    return false;
  };
  switch (sys_index) {
    case kLClick: return active.left_click;
    case kRClick: return active.right_click;
    case kLPush: return active.LeftPush();
    case kRPush: return active.RightPush();
    // These reads come from the screen manager and the scene, not from stored variables, so they
    // follow changes the window makes.
    case kFullScr: return screen_.FullScreen();
    case kCGDither: return scene_.Dither();
    case kSoundON: return scene_.SoundOn();
    case kKeyPush: return key(&TKestBaseList::KeyState);
    case kKeyClick: return key(&TKestBaseList::KeyPressed);
    case kKeyRepeat: return key(&TKestBaseList::KeyPressedOrRepeated);
    case kWheelDown: return active.wheel_down;
    case kWheelUp: return active.wheel_up;
    default: return interpreter_->ReadBool(sys_index, element);
  }
}

std::string TPlayerState::ReadStr(std::uint8_t sys_index, std::int32_t element) {
  // The font lists are asked of the system once per run.
  const auto font_list = [this](std::optional<std::string>& list, platform::FontPitch pitch) -> const std::string& {
    // The list is built on the first read and kept in fonts_ or fixed_fonts_ for the life of this
    // object, so fonts installed later do not appear.
    if (!list) list = platform::FontListText(platform::TitleFontNames(platform_.FontFaces(), pitch));
    return *list;
  };
  switch (sys_index) {
    case kTitle: return project_.Title;
    case kFonts: return font_list(fonts_, platform::FontPitch::kAny);
    case kFixedFonts: return font_list(fixed_fonts_, platform::FontPitch::kFixed);
    case kMidiPort: return scene_.Media() ? scene_.Media()->MidiPort() : std::string();
    case kMidiPorts: {
      if (!scene_.Media()) return {};
      // An element outside the port list, or no media manager, reads as the empty string.
      const std::vector<std::string> ports = scene_.Media()->MidiPorts();
      return element >= 0 && element < static_cast<std::int32_t>(ports.size()) ? ports[static_cast<std::size_t>(element)]
                                                                                  : std::string();
    }
    case kActiveCompo: {
      // With nothing focused the variable reads as the empty string.
      const TKestControl* focus = scene_.FocusObject();
      return focus ? focus->Name() : std::string();
    }
    default: return interpreter_->ReadStr(sys_index, element);
  }
}

void TPlayerState::WriteInt(std::uint8_t sys_index, std::int32_t value) {
  TKestBase& active = scene_.ActiveScreen();
  switch (sys_index) {
    // Moving the pointer keeps its other coordinate; the window reports the move as input.
    case kMouseX: display_.WarpPointer({value, active.PointerY()}); return;
    case kMouseY: display_.WarpPointer({active.PointerX(), value}); return;
    case kDisplayModeIndex:
      // The index is stored and then applied; no range check is made here.
      screen_.SelectedMode = value;
      screen_.ApplyDisplayMode();
      return;
    // Only the history's limit is changed here; entries already kept are not touched by this line.
    case kHistoryMaxCount: scene_.TextHistory().HistoryMax = value; return;
    default: interpreter_->WriteInt(sys_index, value);
  }
}

void TPlayerState::WriteBool(std::uint8_t sys_index, bool value) {
  TKestBase& active = scene_.ActiveScreen();
  switch (sys_index) {
    case kLClick: active.left_click = value; return;
    case kRClick: active.right_click = value; return;
    // The written value is passed to ToggleFullScreen as the wanted state.
    case kFullScr: screen_.ToggleFullScreen(value); return;
    case kCGDither: scene_.SetDither(value); return;
    case kSoundON: scene_.SetSoundOn(value); return;
    default: interpreter_->WriteBool(sys_index, value);
  }
}

void TPlayerState::WriteStr(std::uint8_t sys_index, const std::string& value) {
  // A MIDI port write never reaches the interpreter; without a media manager it is dropped.
  if (sys_index == kMidiPort) {
    if (scene_.Media()) scene_.Media()->SelectMidiPort(value);
    return;
  }
  if (sys_index != kActiveCompo) {
    interpreter_->WriteStr(sys_index, value);
    return;
  }
  // Only an object that could take the keys becomes the focus.
  if (value.empty()) return;
  // An empty name returned above, so FindControl is only asked for a real name.
  TKestControl* control = scene_.FindControl(value);
  // A control that is missing, paused, hidden or does not take keys leaves the focus unchanged,
  // with no message.
  if (control && !control->IsPaused() && control->GetVisible() && control->HandleKey()) scene_.SetFocus(control);
}

namespace {

// The platform's clipboard, as the text fields copy to it and paste from it.
class PlatformClipboard final : public TFieldClipboard {
 public:
  explicit PlatformClipboard(platform::Platform& platform) : platform_(platform) {}
  std::string Get() override { return platform_.Clipboard(); }
  // The text is passed on in CP932 as the fields give it.
  void Set(const std::string& cp932_text) override { platform_.SetClipboard(cp932_text); }

 private:
  platform::Platform& platform_;
};

// The text fields use the platform's clipboard, and its text input only while one of them has
// the focus. The hook owns the clipboard, so both live as long as the scene keeps the hook; the
// platform outlives the session.
void ConnectTextFields(TKestBaseList& scene, platform::Platform& platform) {
  // The lambda holds a shared copy of the clipboard, which keeps the raw pointer given to the
  // scene valid while the hook lives.
  auto clipboard = std::make_shared<PlatformClipboard>(platform);
  scene.SetClipboard(clipboard.get());
  scene.SetTextInputHook([clipboard, &platform](std::optional<Rect> caret) {
    // The caret rectangle is copied field by field into the platform's rectangle; no caret stops
    // text input.
    if (caret) platform.StartTextInput({caret->left, caret->top, caret->right, caret->bottom});
    else platform.StopTextInput();
  });
}

}  // namespace

void ConnectPlayerState(PlayerSession& session, TScreenManager& screen, platform::Platform& platform,
                        platform::Display& display) {
  ConnectTextFields(session.Scene(), platform);
  TProject& project = session.Project();
  // project.CallMan() is dereferenced, so the session's project must still exist when this is
  // called.
  session.Params().SetSystemState(std::make_unique<TPlayerState>(
      std::make_unique<TInterpreterState>(*project.CallMan(), session.Clock()), project, session.Scene(), screen,
      platform, display));
}

}  // namespace kest::shell
