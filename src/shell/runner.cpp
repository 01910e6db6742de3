/*
 * Runs one title from start to end and answers the process's exit status. RunPlayer checks the
 * folders and the one-player lock, builds the platform and the trace and text logs, reads the
 * sound settings and the save folder, and starts the session. It then opens the display and
 * connects the screen, the player state, the functions, the media, the hooks and the comforts
 * before PlayLoop runs. Afterwards it runs the exit page, ends the project, finishes the audio
 * output, flushes the logs, writes the variable dump and closes the display, in that order. A
 * failure during setup returns at once with a message on err.
 */
#include "shell/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "core/cp932.h"
#include "core/errors.h"
#include "net/http_fetch.h"
#include "platform/glyph_engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "render/wipes/wipe.h"
#include "scenario/call_man.h"
#include "scenario/trace.h"
#include "shell/comforts/player_comforts.h"
#include "shell/error_log.h"
#include "shell/game_ini.h"
#include "shell/game_ini_location.h"
#include "shell/dialog_shots.h"
#include "shell/instance_lock.h"
#include "shell/media_run.h"
#include "shell/message_boxes.h"
#include "shell/platform_host.h"
#include "shell/play_loop.h"
#include "shell/player_session.h"
#include "shell/player_functions.h"
#include "shell/player_state.h"
#include "shell/run_platform.h"
#include "shell/run_ui_text.h"
#include "shell/run_output.h"
#include "shell/text_out.h"
#include "shell/save_location.h"
#include "shell/screen_man.h"
#include "shell/title_folder.h"
#include "shell/toolbar_dock.h"
#include "shell/window_picture.h"
#include "vfs/cd_roots.h"

namespace kest::shell {

namespace {

// A file that cannot be opened, or a stream that fails while the dump is written, is reported on
// err and answers false.
bool WriteVariables(const TParamCollection& params, const std::string& path, std::ostream& err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) DumpVariables(params, out);
  if (!out) {
    err << "kestplayer: " << path << ": cannot write the variable dump\n";
    return false;
  }
  return true;
}

std::uint32_t TimeOfDaySeed() {
  // The clock's raw count since the epoch, cut to 32 bits; its unit is the clock's own.
  return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Why a title that started cannot be played (UTF-8), or "" when it can.
std::string WhyTitleCannotPlay(const TProject& project, const PlatformHost& host, const std::string& game_folder) {
  // A quit during start gives the host's last message first, then the start-stop reason, then a
  // general sentence.
  if (project.QuitRequested()) {
    if (!host.LastMessage().empty()) return host.LastMessage();
    const std::string why = WhyProjectDidNotStart(project.StartStop(), project.ProjectVersionRead(), game_folder);
    return why.empty() ? "the title in " + game_folder + " could not be started" : why;
  }
  const std::string size = std::to_string(project.ScreenWidth) + " x " + std::to_string(project.ScreenHeight);
  // A width or height of zero or less is refused before the size limit is checked.
  if (project.ScreenWidth <= 0 || project.ScreenHeight <= 0)
    return "the title sets no screen size (" + size + "), so it has nothing to show";
  if (!SceneSizeFits(project.ScreenWidth, project.ScreenHeight))
    return "the title's screen size " + size + " is larger than the player can show (at most " +
           std::to_string(kMaxScenePixels) + " pixels)";
  return {};
}

// The player is installed to the hard disk; run from a title's CD it ends at once, silently.
bool RunsFromOpticalDisk(const std::string& program_folder) {
  // A plain prefix test: a folder anywhere under a listed mount point counts as on the disk.
  for (const std::string& mount_point : SystemOpticalMountPoints())
    if (program_folder.starts_with(mount_point)) return true;
  return false;
}

}  // namespace

int RunPlayer(const PlayerOptions& options, const std::string& program_folder, std::ostream& err) {
  if (RunsFromOpticalDisk(program_folder)) return kExitOk;
  // With no game folders given, the program's folder is the game folder; otherwise the first one
  // names the lock and the save location.
  const std::string game_folder = options.game_folders.empty() ? program_folder : options.game_folders.front();
  // Every given folder is checked before anything is opened; the first that cannot be read ends
  // the run.
  for (const std::string& folder : options.game_folders) {
    if (const std::string why = WhyFolderCannotBeRead(folder); !why.empty()) {
      err << "kestplayer: " << cp932::SanitizeUtf8Line(why) << '\n';
      return kExitFailed;
    }
  }
  // One player per game folder; a headless run (a test, a batch job) is not a player the user
  // could start twice by mistake.
  std::optional<InstanceLock> lock;
  if (!options.headless) {
    lock.emplace(game_folder);
    // Another player holds the lock, so this one ends with success.
    if (lock->HeldByAnother()) return kExitOk;
  }

  RunPlatform run_platform;
  // Declared before the try so that they live for the whole run; the text log's hook reads
  // frame_number later.
  std::optional<TraceFile> trace;
  std::optional<TextOutFile> text_out;
  std::uint32_t frame_number = 0;
  try {
    run_platform = MakePlatform(options, err);
    if (!options.trace.empty()) trace.emplace(options.trace);
    if (!options.text_out.empty()) text_out.emplace(options.text_out);
  } catch (const platform::ScriptedInputError& error) {
    err << ErrorText(error) << '\n';
    return kExitBadOptions;
  } catch (const std::runtime_error& error) {
    err << "kestplayer: " << ErrorText(error) << '\n';
    return kExitBadOptions;
  }
  platform::Platform& platform = *run_platform.owned;
  // Headless runs repeat exactly: a fetch ends before the next frame. The policy is the
  // process's, and goes back to the default when the run ends.
  net::SetNetPolicy({.network = !options.no_network, .wait_for_fetches = options.headless});
  // Its destructor puts the default policy back on every return from here on, the early ones
  // included.
  struct NetPolicyScope {
    ~NetPolicyScope() { net::SetNetPolicy({}); }
  } net_policy_scope;

  // Only the sound settings of the chosen game.ini are kept.
  const SoundSettings sound = ReadGameIni(ChooseGameIni(program_folder, options.ini).read_path);

  const SaveLocation save = ChooseSaveFolder(game_folder, options.save_dir);
  // A moved save folder is a notice, not a failure.
  if (save.moved) err << "kestplayer: " << game_folder << " cannot be written; saves are kept in " << save.folder << '\n';

  RunUiText widget_text;
  try {
    widget_text = MakeRunUiText(options);
  } catch (const KestError& error) {
    err << "kestplayer: " << ErrorText(error) << '\n';
    return kExitBadOptions;
  }
  ui::UiText& ui_text = *widget_text.text;
  DialogShots dialog_shots(options.dialog_shots);
  MessageBoxes boxes(platform, run_platform.headless, ui_text, dialog_shots, err);
  PlatformHost host(platform, boxes);
  ErrorLog log(err);
  std::unique_ptr<PlayerSession> session;
  try {
    // The seed is the given one, else 0 for a headless run so that it repeats, else the time of
    // day.
    session = std::make_unique<PlayerSession>(
        SessionStart{.game_folders = options.game_folders,
                     .program_folder = program_folder,
                     .save_folder = save.folder,
                     .seed = options.seed ? options.seed : options.headless ? std::optional<std::uint32_t>(0)
                                                                            : TimeOfDaySeed(),
                     .glyph_engine =
                         [&options] {
                           // The session gets a factory rather than an engine; the engine is fake
                           // or reads font_dir, as the options say.
                           return platform::MakeGlyphEngine(
                               {.fake = options.glyphs == GlyphSource::kFake, .font_dir = options.font_dir});
                         }},
        host);
  } catch (const std::exception& error) {  // the player's errors, and a page too old to run
    err << "kestplayer: " << ErrorText(error) << '\n';
    return kExitFailed;
  }
  TProject& project = session->Project();
  // A title that quit while starting, or whose screen size is out of range, fails before any
  // window opens.
  if (const std::string why = WhyTitleCannotPlay(project, host, game_folder); !why.empty()) {
    err << "kestplayer: " << cp932::SanitizeUtf8Line(why) << '\n';
    return kExitFailed;
  }
  // A fixed --date replaces the session's date clock before the display opens.
  if (options.date) session->Clock().Dates = TDateClock(*options.date);

  platform::Display* display = nullptr;
  try {
    // The window is sized for the scene and the toolbar dock, at the given scale.
    display = &platform.OpenDisplay({.scene = {project.ScreenWidth, project.ScreenHeight},
                                     .title = project.Title,
                                     .scale = static_cast<int>(options.scale),
                                     .dock_height = ui::Toolbar::kDockHeight});
  } catch (const platform::NoDisplayError& error) {
    err << "kestplayer: no display can be opened (" << ErrorText(error)
        << "); run with --headless to play without a window\n";
    return kExitFailed;
  } catch (const platform::PlatformError& error) {
    err << "kestplayer: cannot open the window: " << ErrorText(error) << '\n';
    return kExitFailed;
  }
  host.SetApplicationTitle(project.Title);
  TScreenManager screen(*display, {project.ScreenWidth, project.ScreenHeight},
                        {project.FullScreenWidth, project.FullScreenHeight});
  // The window picture presents through the screen manager, not straight to the display.
  WindowPicture window(*display, [&screen](const platform::SurfaceView& picture,
                                           std::span<const platform::Rect> changed) {
    return screen.Present(picture, changed);
  });
  ToolbarDock toolbar(ui_text, project.ScreenWidth);
  // The message boxes get the window picture here; it is taken from them again before the display
  // closes.
  boxes.AttachWindow(&window);
  if (options.fullscreen) screen.ToggleFullScreen(true);
  // Both connections are given the screen, so they come only after it exists.
  ConnectPlayerState(*session, screen, platform, *display);
  ConnectPlayerFunctions(*session, screen, platform, log, {.network = !options.no_network});
  std::optional<MediaRun> media;  // "MediaInit"
  try {
    // A headless run decodes with kWait, a windowed one with kWindow.
    media.emplace(*session, platform, MediaRunOptions{.direct_sound = sound.direct_sound,
                                                       .delay_time = sound.delay_time,
                                                       .audio_out = options.audio_out,
                                                       .decode_mode = options.headless ? media::DecodeMode::kWait
                                                                                       : media::DecodeMode::kWindow});
  } catch (const std::runtime_error& error) {
    err << "kestplayer: " << ErrorText(error) << '\n';
    return kExitFailed;
  }

  TCallMan& call_man = *project.CallMan();
  if (trace) call_man.SetTrace(&*trace);
  // PlayLoop updates frame_number through the pointer it is given, so each text record carries the
  // frame at which its page started.
  if (text_out) text_out->Attach(session->Scene().Messages(), frame_number);
  call_man.SetErrorSink([&log](const ScriptError& error) { log.Script(error); });
  // Scene notices go to the trace, stamped with the frame clock, and to the log.
  session->Scene().SetNotice([&](const std::string& note) {
    if (trace) trace->Write(FormatTraceNote(session->Clock().FrameClock, note));
    log.Line(cp932::ToUtf8Message(note));
  });
  // Wipe notices take the same path, but are turned into UTF-8 leniently.
  SetWipeNotice([&](const std::string& note) {
    if (trace) trace->Write(FormatTraceNote(session->Clock().FrameClock, note));
    log.Line(cp932::ToUtf8Lenient(note));
  });
  // The hook names this run's trace and log: it goes when they do.
  struct WipeNoticeScope {
    ~WipeNoticeScope() { SetWipeNotice({}); }
  } wipe_notice_scope;

  // The player's comforts. A headless run keeps no settings unless asked to, so that what it
  // plays and records never depends on the user's volume.
  std::optional<std::filesystem::path> settings_file;
  // A --settings path always wins; otherwise only a windowed run takes the default path, and a
  // headless run keeps no settings.
  if (!options.settings.empty()) {
    settings_file = options.settings;
  } else if (!options.headless) {
    settings_file = ComfortSettingsFile::DefaultPath();
  }
  // media is set here, since a failed emplace returned above.
  PlayerComforts comforts(
      {.platform = platform,
       .display = *display,
       .picture = window,
       .ui_text = ui_text,
       .scene = session->Scene(),
       .mixer = &media->Library().Mixer(),
       .title = project.Title,
       .log = [&log](const std::string& line) { log.Line(line); },
       // Screenshots are named by the local time; a headless run or a fixed --date takes the
       // title's own date clock, so that its file names repeat.
       .now = [&session, virtual_time = options.headless || options.date.has_value()] {
         // With virtual time the title's date clock names the file; otherwise a fresh local clock
         // gives the present time.
         if (virtual_time) return session->Clock().Date();
         TDateClock local;
         return local.Now(0);
       }},
      {.screenshot_dir = options.screenshot_dir.empty() ? std::nullopt
                                                        : std::optional<std::filesystem::path>(options.screenshot_dir),
       .settings_file = settings_file});

  // Later failures only set kExitFailed; the steps after them still run.
  int status = kExitOk;
  PlayLoop loop(*session, platform, run_platform.headless, host, screen,
                {.picture = window, .toolbar = &toolbar, .boxes = boxes}, log,
                {.frames = options.frames,
                 .frame_ms = options.frame_ms,
                 .screenshots = options.screenshots,
                 .window_screenshots = options.window_screenshots,
                 .frame_number = &frame_number,
                 .media = &*media,
                 .comforts = &comforts,
                 .memory_every = options.memory_every});
  try {
    // A Failed loop end fails the run, but the rejected-save check and the exit page still run.
    if (loop.Run() == LoopEnd::Failed) status = kExitFailed;
    if (!project.LoadRejected().empty()) {
      // The player said the save cannot be used; the log also gets what was wrong with it.
      err << "kestplayer: the game save could not be loaded: " << cp932::ToUtf8Message(project.LoadRejected()) << '\n';
      status = kExitFailed;
    }
    // The exit page runs only when the loop returned normally; an exception from the loop skips
    // it.
    project.RunExitPage();
  } catch (const platform::ScriptedInputError& error) {
    err << ErrorText(error) << '\n';
    status = kExitFailed;
  } catch (const std::exception& error) {  // a page too old to run, or an exit page that failed
    err << "kestplayer: " << ErrorText(error) << '\n';
    status = kExitFailed;
  }
  // Reached after any of the exceptions too, since each catch above falls through to here.
  session->EndProject();  // writes the status data
  // A problem finishing the audio output is reported and fails the run.
  if (const std::string why = media->FinishAudioOut(); !why.empty()) {
    err << "kestplayer: " << why << '\n';
    status = kExitFailed;
  }
  if (options.underruns) err << "kestplayer: " << media->UnderrunReport() << '\n';
  // The media goes before the text hook is detached and before the display closes.
  media.reset();  // "MediaFinal"
  if (trace) trace->Flush();
  if (text_out) text_out->Flush();
  // Called whether or not a text log was attached; it clears the hook before text_out is
  // destroyed.
  TextOutFile::Detach(session->Scene().Messages());
  // Written only when asked for; a failed write fails the run.
  if (!options.dump_vars.empty() && !WriteVariables(session->Params(), options.dump_vars, err)) status = kExitFailed;
  boxes.AttachWindow(nullptr);
  platform.CloseDisplay();
  return status;
}

}  // namespace kest::shell
