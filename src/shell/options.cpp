/*
 * Turns the player's command-line arguments into PlayerOptions and supplies the --help text.
 * ParseOptions walks the arguments once, in order. Flags set booleans. Options that take a value
 * consume the next argument through the value and number helpers, which move the shared index
 * forward and record errors. An argument that matches no option and does not start with "--"
 * becomes a game folder. The first error stops the walk. When there is none, combinations of
 * options are checked afterwards. UsageText returns a fixed text.
 */
#include "shell/options.h"

#include <charconv>

#include "platform/geometry.h"
#include "scenario/date_clock.h"

namespace kest::shell {

namespace {

// Accepts decimal digits only, covering the whole string. An empty string, a sign, spaces,
// trailing characters such as "12x", or a value above UINT32_MAX all give nullopt.
std::optional<std::uint32_t> ParseNumber(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value beyond uint32 as result_out_of_range, which fails the first test.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "/config" as the player has always taken it, compared without regard to case, and "--config".
bool IsConfigArgument(const std::string& argument) {
  // Only the double-dash form is case-sensitive: "--CONFIG" fails both tests and later becomes an
  // unknown option.
  if (argument == "--config") return true;
  static constexpr std::string_view kConfig = "/config";
  if (argument.size() != kConfig.size()) return false;
  for (std::size_t i = 0; i < kConfig.size(); ++i) {
    const char c = argument[i];
    // Folds only ASCII A to Z to lower case, so "/CONFIG" and "/Config" match while other bytes
    // must match exactly.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kConfig[i]) return false;
  }
  return true;
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> arguments) {
  ParsedOptions parsed;
  PlayerOptions& options = parsed.options;
  // The value helpers can advance i, so an option and its value are used up in one pass of the
  // loop.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument whatever it is: "--input --headless" reads "--headless" as the file
    // name. With no argument left, it records the error and returns nullopt.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) {
        parsed.error = argument + " needs a value";
        return std::nullopt;
      }
      // Pre-increment, so the for loop's ++i then moves past the consumed value.
      return arguments[++i];
    };
    // The bounds are inclusive. When the value itself is missing, value() has already set the
    // error, so only bad numbers are reported here, with the offending text quoted.
    const auto number = [&](std::uint32_t low, std::uint32_t high) -> std::optional<std::uint32_t> {
      const std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      const std::optional<std::uint32_t> result = ParseNumber(*text);
      if (!result || *result < low || *result > high) {
        parsed.error = argument + " needs a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", not \"" + *text + "\"";
        return std::nullopt;
      }
      return result;
    };

    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--audit") {
      options.audit = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--headless") {
      options.headless = true;
    } else if (IsConfigArgument(argument)) {
      options.config = true;
    } else if (argument == "--frames") {
      // 0 is allowed; Run then ends before running any frame. A failed number leaves frames empty,
      // but the error set by number() ends parsing anyway.
      options.frames = number(0, UINT32_MAX);
    } else if (argument == "--frame-ms") {
      // frame_ms keeps its default of 16 unless a number from 1 to kLongestFrameMs is given.
      if (const auto ms = number(1, kLongestFrameMs)) options.frame_ms = *ms;
    } else if (argument == "--seed") {
      options.seed = number(0, UINT32_MAX);
    } else if (argument == "--input") {
      // value_or("") only covers a missing value, whose error makes the loop return right after. A
      // repeated string option keeps its last value.
      options.input = value().value_or("");
    } else if (argument == "--trace") {
      options.trace = value().value_or("");
    } else if (argument == "--text-out") {
      options.text_out = value().value_or("");
    } else if (argument == "--dump-vars") {
      options.dump_vars = value().value_or("");
    } else if (argument == "--audio-out") {
      options.audio_out = value().value_or("");
    } else if (argument == "--screenshot" || argument == "--screenshot-window") {
      if (const std::optional<std::string> text = value()) {
        // Splits at the first colon, so "5:out:1.png" gives frame 5 and path "out:1.png", while
        // "C:\x.png" fails because "C" is not a number.
        const std::size_t colon = text->find(':');
        const std::optional<std::uint32_t> frame =
            colon == std::string::npos ? std::nullopt : ParseNumber(text->substr(0, colon));
        // Also rejects an empty file part, as in "12:".
        if (!frame || colon + 1 >= text->size())
          parsed.error = argument + " needs FRAME:FILE.png, not \"" + *text + "\"";
        else
          (argument == "--screenshot" ? options.screenshots : options.window_screenshots)
              .push_back({*frame, text->substr(colon + 1)});
      }
    } else if (argument == "--dialog-shots") {
      options.dialog_shots = value().value_or("");
    } else if (argument == "--ini") {
      options.ini = value().value_or("");
    } else if (argument == "--font-dir") {
      options.font_dir = value().value_or("");
    } else if (argument == "--glyphs") {
      if (const std::optional<std::string> text = value()) {
        if (*text == "fake") options.glyphs = GlyphSource::kFake;
        else if (*text == "real") options.glyphs = GlyphSource::kReal;
        else parsed.error = "--glyphs needs fake or real, not \"" + *text + "\"";
      }
    } else if (argument == "--date") {
      if (const std::optional<std::string> text = value()) {
        // The result of ParseDateTime is stored as is; an empty result becomes the error.
        options.date = ParseDateTime(text->c_str());
        if (!options.date) parsed.error = "--date needs YYYY-MM-DDTHH:MM:SS, not \"" + *text + "\"";
      }
    } else if (argument == "--save-dir") {
      options.save_dir = value().value_or("");
    } else if (argument == "--screenshot-dir") {
      options.screenshot_dir = value().value_or("");
    } else if (argument == "--memory-every") {
      // 0 is refused here; the default of 0 is what leaves the memory lines off.
      if (const auto every = number(1, UINT32_MAX)) options.memory_every = *every;
    } else if (argument == "--settings") {
      options.settings = value().value_or("");
    } else if (argument == "--scale") {
      // The upper bound comes from platform::kMaxScale.
      if (const auto scale = number(1, platform::kMaxScale)) options.scale = *scale;
    } else if (argument == "--fullscreen") {
      options.fullscreen = true;
    } else if (argument == "--no-network") {
      options.no_network = true;
    } else if (argument == "--underruns") {
      options.underruns = true;
    } else if (argument.starts_with("--")) {
      parsed.error = "unknown option " + argument;
    } else {
      options.game_folders.push_back(argument);
    }
    // The first error ends parsing; later arguments are not read.
    if (!parsed.error.empty()) return parsed;
  }
  // These checks run only after a walk without errors. Each one that fails overwrites the previous
  // message, so with several failures the last message is reported: for example, --json without
  // --audit together with --audio-out without --headless reports the --audio-out error.
  if (options.json && !options.audit) parsed.error = "--json goes with --audit";
  // With --audit, exactly one non-option argument must have been given.
  if (options.audit && options.game_folders.size() != 1) parsed.error = "--audit needs one GAME folder";
  // The mixed sound follows the virtual clock; a window plays it on the real device instead.
  if (!options.audio_out.empty() && !options.headless) parsed.error = "--audio-out needs --headless";
  return parsed;
}

// A raw string literal, so its quotes and layout appear exactly as written. Its ranges, such as 1
// to 3000 for --frame-ms with a default of 16, repeat kLongestFrameMs and the default in
// PlayerOptions.
std::string UsageText() {
  return R"usage(Usage: kestplayer [OPTIONS] [GAME_FOLDER ...]

Plays a title in a window. GAME_FOLDER holds the title's "game.dat" (every folder given that
holds one is mounted, in order); without one the player plays the title beside it. A second
player for the same game folder ends at once, silently.

What works today: the scenario (flow control, calls, waits, event handlers, variables, every
built-in function and system variable, tables), boxes that move and answer the mouse and keys,
pictures that animate, zoom and turn, buttons, tiles, menus, selection images, preview menus,
sliders, scroll bars, gauges, text fields (with the input method), motion files, objects'
pointer pictures, screen transitions (Flip), message text (message boxes that reveal text with
ruby, outlines, shadows and links; the backlog; read marks kept across runs), screen captures
(SaveScreen), the HTTP component, game saves in "save.dat" (GameSave, GameLoad, continue pages,
cabinets, Reset), the window with its toolbar (exit question, window or full screen), the
player's own message boxes, the settings dialog, and sound through the player's own mixer (Ogg
Vorbis, WAV, Windows Media, MIDI through FluidSynth, CD tracks ripped into cdda/) with the sound
switch ("@SoundON"), movies (laid over the scene or drawn as a picture), captions, picture
captions, the cinema, and the fire, wave and particle effects: every command type works. Beyond
the titles' own player: screenshots, fast-forward, the page text to the clipboard and aloud, a
master volume (see Keys), and --audit.

Options:
  --headless           run without a window: virtual clock, scripted input, memory screen
  --frames N           stop after N frames (default: until the window closes; headless, until
                       the script ends and no handler can start)
  --frame-ms N         virtual frame time of a headless run in milliseconds, 1 to 3000 (16)
  --seed N             seed of the built-in random function (default: from the time of day)
  --date YYYY-MM-DDTHH:MM:SS
                       the date variables start at this local time and move with the frame
                       clock only
  --input FILE         scripted input (headless): one "FRAME EVENT ARGS" per line
  --screenshot N:FILE.png
                       write what the screen shows of the scene after frame N (from 0);
                       repeatable
  --screenshot-window N:FILE.png
                       write the window's whole picture after frame N: the toolbar strip, the
                       scene and any box over them, at scene resolution; repeatable
  --dialog-shots DIR   write every message box and dialog, as first drawn, over the window's
                       picture to DIR/dialog-001.png, dialog-002.png, ...
  --ini FILE           the game.ini read at start-up and written by the settings dialog
                       (default: beside the player, else $XDG_CONFIG_HOME/kestplayer/game.ini)
  --glyphs fake|real   real: text in the installed fonts (default); fake: boxes drawn from the
                       codes, for pictures that must not depend on fonts
  --font-dir DIR       take the fonts from DIR only instead of the system's
  --trace FILE|-       one line per executed command, "%.8x : %s(%d)"; - for standard output
  --text-out FILE|-    one JSON line per page a message box starts to show: frame, box, page,
                       line, command, index, count, source, text (UTF-8), read
  --dump-vars FILE     every variable at exit: NAME<TAB>SCOPE<TAB>TYPE<TAB>VALUE, sorted by name
  --audio-out FILE.wav the mixed sound of the whole run (headless only) as a WAV file: 44,100 Hz,
                       16-bit, stereo, one sample frame per 1/44,100 s of virtual time
  --memory-every N     after every N frames, one line on standard error with the player's
                       resident memory (for soak runs)
  --underruns          at exit, one line on standard error: the sound output's pulls that met
                       a sound not yet decoded and played silence for it (a window only;
                       headless pulls wait for every decode, so the count is 0)
  --save-dir DIR       keep "save.dat" in DIR instead of the game folder
  --screenshot-dir DIR where Alt+S and F12 write screenshots (default:
                       $XDG_PICTURES_DIR/kestplayer, else ~/Pictures/kestplayer)
  --settings FILE      the player's own settings: master volume and mute, one section per
                       title (default: $XDG_CONFIG_HOME/kestplayer/settings.ini in a window;
                       a headless run keeps none unless given)
  --fullscreen         start in full screen
  --no-network         no network access: every HTTP fetch fails at once and OpenUrl opens
                       nothing
  --scale N            window scale, 1 to 8
  --help, --version
  --audit GAME [--json]
                       the preservation report of a title: its archives (size, SHA-256,
                       version, every entry's CRC), a fingerprint of its contents, the
                       project and every page, the commands, functions and system variables
                       they use, every file they name (found where, or missing) and whether
                       the player decodes it, the fonts they name; exit status 0 when
                       nothing is damaged, missing or unsupported, else 1
  /config, --config    only the settings dialog (any case: /CONFIG); with --headless it runs on
                       the scripted input until it closes

Keys (the player's own; the title never sees them):
  Ctrl+Q               ask whether to quit (the toolbar's "終了")
  Alt+Enter            window or full screen (the toolbar's "画面切替")
  Alt+S, F12           save a screenshot of the scene as a new PNG file
  Tab (held), Ctrl+Tab fast-forward while held; Ctrl+Tab switches it on or off (8 frames of
                       the title per frame shown; nothing else changes for the title)
  Ctrl+C               copy the message page now shown to the clipboard
  F9                   read each new message page aloud (speech-dispatcher) on or off
  Ctrl+M               mute or unmute; Ctrl+Up and Ctrl+Down: master volume in 10% steps
The window can be resized: the scene keeps its aspect ratio, at the largest whole multiple
that fits, else fitted smoothly.

Exit status: 0 the run ended normally (window closed, script ended, title terminated, frame
limit reached); 1 start-up or the run failed (one line on standard error); 2 bad options.
)usage";
}

}  // namespace kest::shell
