/*
 * Runs a title frame by frame, in a window or headless. Each pass polls input and dispatches it,
 * lets the frame driver run the scenario, and presents the changed rectangles to the window
 * picture. It then adds fast-forward frames, refreshes the movie layers and the toolbar, shows the
 * pointer and writes any screenshots that are due. Input goes first to the player's shortcuts and
 * comfort keys, then to the toolbar, and only then to the scene. A message box is detected through
 * the box service's shown count, so that afterwards the clock restarts and held keys are cleared.
 * Run returns how the loop ended.
 */
#include "shell/play_loop.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text_format.h"
#include "platform/headless/headless_platform.h"
#include "platform/png_writer.h"
#include "scenario/call_man.h"
#include "scenario/frame_clock.h"
#include "shell/comforts/player_comforts.h"
#include "shell/input_dispatch.h"
#include "shell/media_run.h"
#include "shell/messages.h"
#include "shell/resident_memory.h"
#include "shell/ui/virtual_keys.h"

namespace kest::shell {

namespace {

// While the player is in the background it waits for input instead of spinning.
constexpr std::uint32_t kInactiveWaitMs = 100;

}  // namespace

PlayLoop::PlayLoop(PlayerSession& session, platform::Platform& platform, platform::HeadlessPlatform* headless,
                   PlatformHost& host, TScreenManager& screen, LoopWindow window, ErrorLog& log,
                   LoopOptions options)
    : session_(session),
      platform_(platform),
      headless_(headless),
      host_(host),
      screen_(screen),
      window_(window),
      log_(log),
      options_(std::move(options)),
      driver_(session.Project(), session.Scene(), session.Clock(),
              [this](const std::string& message) { log_.Line(cp932::ToUtf8Message(message)); }),
      pointer_(session.Files(), [this](const std::string& text) { session_.Scene().Note(text); }) {
  // A stable sort, so screenshots requested for the same frame keep their command-line order.
  // TakeShots can then walk each list with a single index.
  const auto by_frame = [](const Screenshot& a, const Screenshot& b) { return a.frame < b.frame; };
  std::stable_sort(options_.screenshots.begin(), options_.screenshots.end(), by_frame);
  std::stable_sort(options_.window_screenshots.begin(), options_.window_screenshots.end(), by_frame);
  // Boxes shown before the loop starts do not count as a modal pause.
  boxes_seen_ = window_.boxes.Shown();
}

bool PlayLoop::CloseWanted() const {
  return close_requested_ || host_.CloseRequested() || window_.boxes.CloseRequested();
}

// Acts only when the shown count changed since the last call. The clock restarts so the time spent
// in the box is not counted as frames. Keys and the modifier flags are cleared because their
// key-ups may have gone to the box. An activation change the box recorded is then replayed.
void PlayLoop::AfterModal() {
  if (window_.boxes.Shown() == boxes_seen_) return;
  boxes_seen_ = window_.boxes.Shown();
  session_.Clock().Restart(platform_.Tick());
  session_.Scene().ClearKeys();
  control_held_ = alt_held_ = false;
  if (const std::optional<bool> activated = window_.boxes.TakeActivation()) {
    if (*activated) {
      Handle(platform::Activate{});
    } else {
      Handle(platform::Deactivate{});
    }
  }
}

void PlayLoop::RefreshWindow() {
  if (window_.toolbar)
    window_.toolbar->Refresh(window_.picture, screen_.FullScreen() ? ScreenIs::kFullScreen : ScreenIs::kWindow);
  window_.picture.Flush();
}

LoopEnd PlayLoop::Run() {
  TProject& project = session_.Project();
  TCallMan& call_man = *project.CallMan();
  session_.Clock().Restart(platform_.Tick());
  for (std::uint32_t frame = 0;;) {  // the number of the next frame
    // Checked before anything else in the pass, so --frames 0 ends before any frame runs.
    if (options_.frames && frame >= *options_.frames) return LoopEnd::FrameLimit;
    if (headless_) headless_->BeginFrame(frame);
    if (options_.frame_number) *options_.frame_number = frame;
    while (const std::optional<platform::InputEvent> event = platform_.PollEvent()) Handle(*event);
    AfterModal();
    RefreshWindow();
    if (CloseWanted()) return LoopEnd::Closed;

    if (headless_) {
      // A headless run advances its virtual clock every pass, even while it is in the background.
      headless_->AdvanceClock(options_.frame_ms);
      // Nobody is there to close a headless run once the title gave up.
      if (project.QuitRequested()) return LoopEnd::Closed;
      // Headless background frames still increase the frame number, so scripted input and
      // screenshots stay on their frames.
      if (!active_) {  // the scripted frame passes in the background, without running
        ++frame;
        continue;
      }
    } else if (!active_ || project.QuitRequested()) {
      // In a window, an inactive or quitting loop waits up to 100 ms for one event and does not
      // increase the frame number.
      if (const std::optional<platform::InputEvent> event = platform_.WaitEvent(kInactiveWaitMs)) Handle(*event);
      continue;
    }

    const std::uint32_t start = platform_.Tick();
    // The driver is given QueueScriptedEvents, which adds queued events only in a headless run.
    FrameResult result = driver_.Tick(start, [this] { QueueScriptedEvents(); });
    AfterModal();  // a box the script showed during the frame
    // A skipped frame is not counted and takes no screenshot.
    if (result == FrameResult::Skipped) continue;  // a gap too long to count (a stalled system)
    if (result == FrameResult::Drawn) Present();
    // The extra fast-forward passes do not increase the frame number, so --frames and the
    // screenshot frames count passes, not title frames.
    result = RunExtraFrames(start, result);
    if (options_.media) {
      options_.media->AfterFrame();
      // The overlay movies over the scene, as they are at this frame's time.
      if (movies_.Refresh(options_.media->Library())) window_.picture.SetLayers(movies_.Layers());
    }
    if (options_.comforts) options_.comforts->AfterPass();
    RefreshWindow();
    ShowPointer();
    if (!TakeScreenshots(frame)) return LoopEnd::Failed;
    ++frame;
    // Counted after the increment: with N=100 the lines come after frames 100, 200 and so on.
    if (options_.memory_every && frame % options_.memory_every == 0) {
      const std::optional<std::uint64_t> resident = ResidentKiB();
      log_.Line("frame " + std::to_string(frame) + ": resident memory " +
                (resident ? std::to_string(*resident) + " KiB" : std::string("unknown")));
    }
    // A headless run ends on the title's quit request; in a window the quit request has to be
    // confirmed through a close.
    if (result == FrameResult::Quit || (headless_ && project.QuitRequested()) || CloseWanted()) return LoopEnd::Closed;
    // A headless run also ends once the main script is over, no event is queued and no scripted
    // input is pending.
    if (headless_ && call_man.MainScriptEnded() && session_.Scene().Events().Count() == 0 &&
        !headless_->ScriptPending())
      return LoopEnd::ScriptEnded;
    // The sleep is taken only when the project asks for a frame wait.
    if (project.FrameWait) platform_.Sleep(TFrameClock::SleepAfterFrame(start, platform_.Tick()));
  }
}

// Runs FramesPerPass()-1 further title frames after the first one. For example, 8 frames per pass
// gives 7 extra frames. They stop early on quit, close, or the end of a headless script.
FrameResult PlayLoop::RunExtraFrames(std::uint32_t start, FrameResult result) {
  if (!options_.comforts) return result;
  for (std::uint32_t extra = 1; extra < options_.comforts->FramesPerPass(); ++extra) {
    if (result == FrameResult::Quit || CloseWanted()) break;
    if (headless_ && session_.Project().CallMan()->MainScriptEnded() && session_.Scene().Events().Count() == 0 &&
        !headless_->ScriptPending())
      break;
    std::uint32_t now = start;
    if (headless_) {
      headless_->AdvanceClock(options_.frame_ms);
      now = platform_.Tick();
    } else {
      // Restarting the clock one frame time before start makes the driver count exactly one frame,
      // however fast the loop runs.
      session_.Clock().Restart(start - TFrameClock::kFrameTime);  // counted as one whole frame
    }
    result = driver_.Tick(now);
    AfterModal();
    if (result == FrameResult::Drawn) Present();
  }
  return result;
}

void PlayLoop::Handle(const platform::InputEvent& event) {
  // A close request only sets the flag; CloseWanted ends the loop at its next check.
  if (std::holds_alternative<platform::CloseRequest>(event)) {
    close_requested_ = true;
    return;
  }
  if (std::holds_alternative<platform::Activate>(event)) {
    if (!active_) {
      // Only on a change from inactive to active, so repeated Activate events do not restart the
      // clock.
      session_.Clock().Restart(platform_.Tick());  // the time in the background does not count
      if (options_.media) options_.media->SetActive(true);
    }
    active_ = true;
    return;
  }
  // Deactivate does not return here: after the state is cleared, the event goes on to the
  // shortcuts, the toolbar and the scene.
  if (std::holds_alternative<platform::Deactivate>(event)) {
    if (active_ && options_.media) options_.media->SetActive(false);
    if (options_.comforts) options_.comforts->Deactivated();
    active_ = false;
    control_held_ = alt_held_ = false;
  }
  if (HandleShortcut(event)) return;
  if (window_.toolbar &&
      window_.toolbar->Handle(event, screen_.FullScreen() ? ScreenIs::kFullScreen : ScreenIs::kWindow)) {
    RunToolbarAction(window_.toolbar->TakeAction());
    return;
  }
  DeliverInput(event, session_.Scene(), active_ ? Foreground::Yes : Foreground::No);
}

void PlayLoop::RunToolbarAction(ui::ToolbarAction action) {
  switch (action) {
    case ui::ToolbarAction::kExit:
      AskToQuit();
      break;
    case ui::ToolbarAction::kScreenSwitch:
      screen_.ToggleFullScreen(!screen_.FullScreen());
      break;
    case ui::ToolbarAction::kNone:
      break;
  }
}

bool PlayLoop::HandleShortcut(const platform::InputEvent& event) {
  // Key-ups always reach the comforts, even in the background, so a key held before the player
  // lost focus is still released.
  if (const auto* up = std::get_if<platform::KeyUp>(&event)) {
    if (up->virtual_key == ui::vk::kControl) control_held_ = false;
    if (up->virtual_key == ui::vk::kAlt) alt_held_ = false;
    return options_.comforts && options_.comforts->HandleKey(event, control_held_, alt_held_);
  }
  const auto* down = std::get_if<platform::KeyDown>(&event);
  if (!down) return false;
  if (down->virtual_key == ui::vk::kControl) control_held_ = true;
  if (down->virtual_key == ui::vk::kAlt) alt_held_ = true;
  // The comforts see key-downs first, but only while the player is active.
  if (active_ && options_.comforts && options_.comforts->HandleKey(event, control_held_, alt_held_)) return true;
  // Auto-repeated keys never trigger Ctrl+Q or Alt+Enter more than once.
  if (!active_ || down->repeat == platform::KeyRepeat::kRepeat) return false;
  if (control_held_ && down->virtual_key == ui::vk::kQ) {
    AskToQuit();
    return true;
  }
  if (alt_held_ && down->virtual_key == ui::vk::kReturn) {
    screen_.ToggleFullScreen(!screen_.FullScreen());
    return true;
  }
  return false;
}

bool PlayLoop::AskToQuit() {
  TProject& project = session_.Project();
  const bool was_quit_requested = project.QuitRequested();
  // The quit request stays set while the question is open. A No restores the value it had before.
  project.SetQuitRequested(true);
  const platform::MessageBoxRequest question{
      .caption = Message(ShellMessage::CaptionConfirmation),
      .text = FillMessage(Message(ShellMessage::ExitQuestion), {project.Title}),
      .buttons = platform::MessageButtons::kYesNo,
      .icon = platform::MessageIcon::kQuestion};
  if (window_.boxes.Show(question) == platform::MessageAnswer::kYes) {
    close_requested_ = true;
    return true;
  }
  project.SetQuitRequested(was_quit_requested);
  return false;
}

void PlayLoop::QueueScriptedEvents() {
  if (!headless_) return;
  TKestBaseList& scene = session_.Scene();
  for (const platform::ScriptEventRequest& request : headless_->TakeScriptEvents())
    scene.Events().Add({.Handler = request.handler, .Sender = scene.StandInSender(request.sender)});
}

void PlayLoop::Present() {
  TKestBaseList& scene = session_.Scene();
  // The member vector is cleared and refilled, so its capacity is reused from frame to frame.
  changed_.clear();
  for (const Rect& r : scene.PresentRects()) changed_.push_back({r.left, r.top, r.right, r.bottom});
  window_.picture.UpdateScene(ViewOf(scene.Surface()), changed_);
}

void PlayLoop::ShowPointer() {
  platform::Display* display = platform_.CurrentDisplay();
  if (!display) return;
  const std::string& wanted = session_.Scene().ActiveScreen().cursor_name;
  // The active screen's own cursor name takes precedence; when it is empty, the parameters'
  // default name is used.
  pointer_.Show(wanted.empty() ? session_.Params().Values().cursor_name : wanted, session_.Clock().LastFrameTime,
                *display);
}

bool PlayLoop::TakeScreenshots(std::uint32_t frame) {
  // The window shots are attempted only after all due scene shots succeeded.
  return TakeShots(frame, options_.screenshots, next_screenshot_, false) &&
         TakeShots(frame, options_.window_screenshots, next_window_screenshot_, true);
}

bool PlayLoop::TakeShots(std::uint32_t frame, const std::vector<Screenshot>& shots, std::size_t& next,
                         bool whole_window) {
  // Takes every shot due at or before this frame. A shot whose frame passed without a pass, such
  // as a skipped frame, is taken at the next one. For example, shots at frames 3, 3 and 7 leave
  // next at 2 after frame 3.
  for (; next < shots.size() && shots[next].frame <= frame; ++next) {
    const Screenshot& shot = shots[next];
    try {
      platform::Display* display = platform_.CurrentDisplay();
      if (!display) throw platform::PlatformError("no display is open");
      platform::WritePngFile(shot.path, (whole_window ? display->CaptureWindow() : display->CaptureOutput()).View());
    } catch (const KestError& error) {
      log_.Line(shot.path + ": cannot write the screenshot: " + ErrorText(error));
      // next stays on the failed shot, and Run ends with LoopEnd::Failed.
      return false;
    }
  }
  return true;
}

}  // namespace kest::shell
