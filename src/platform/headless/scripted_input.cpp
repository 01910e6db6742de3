/*
 * Turns a scripted-input text into a list of actions, or fails with the file and line of the first
 * bad line. ParseScriptedInput splits the text into lines, drops blank and comment lines, and
 * hands each remaining line to a LineParser together with the frame of the previous accepted line.
 * LineParser reads fields through Fields, looks the event word up in kEvents, and parses the
 * arguments according to that entry's shape. Parsing problems are thrown as plain strings and
 * wrapped into ScriptedInputError by ParseScriptedInput. LoadScriptedInput reads the whole file
 * under the kMaxScriptBytes cap before parsing.
 */
#include "platform/headless/scripted_input.h"

#include <array>
#include <charconv>
#include <fstream>
#include <optional>

#include "core/cp932.h"
#include "core/errors.h"
#include "platform/message_box.h"

namespace kest::platform {
namespace {

// The shape of an event's arguments; each shape is parsed by one function below.
enum class Arguments { kNone, kPoint, kButton, kWheel, kKey, kText, kAnswer, kEvent, kPreedit };

// One row of the event table: the exact, case-sensitive word, the kind stored in the action, the
// argument shape that picks the parser, and the usage text that Usage appends to errors.
struct EventSyntax {
  std::string_view name;
  ScriptedKind kind;
  Arguments arguments;
  std::string_view usage;
};

// The array size must equal the number of rows; Find scans the rows in order and returns the first
// exact match.
constexpr std::array<EventSyntax, 16> kEvents{{
    {"move", ScriptedKind::kMove, Arguments::kPoint, "move X Y"},
    {"down", ScriptedKind::kDown, Arguments::kButton, "down left|right"},
    {"up", ScriptedKind::kUp, Arguments::kButton, "up left|right"},
    {"click", ScriptedKind::kClick, Arguments::kPoint, "click X Y"},
    {"wheel", ScriptedKind::kWheel, Arguments::kWheel, "wheel up|down"},
    {"key", ScriptedKind::kKey, Arguments::kKey, "key VK"},
    {"keydown", ScriptedKind::kKeyDown, Arguments::kKey, "keydown VK"},
    {"keyup", ScriptedKind::kKeyUp, Arguments::kKey, "keyup VK"},
    {"text", ScriptedKind::kText, Arguments::kText, "text UTF8"},
    {"preedit", ScriptedKind::kPreedit, Arguments::kPreedit, "preedit [UTF8 [CARET]]"},
    {"clipboard", ScriptedKind::kClipboard, Arguments::kText, "clipboard UTF8"},
    {"deactivate", ScriptedKind::kDeactivate, Arguments::kNone, "deactivate"},
    {"activate", ScriptedKind::kActivate, Arguments::kNone, "activate"},
    {"answer", ScriptedKind::kAnswer, Arguments::kAnswer, "answer ok|cancel|yes|no"},
    {"event", ScriptedKind::kEvent, Arguments::kEvent, "event HANDLER [SENDER]"},
    {"quit", ScriptedKind::kQuit, Arguments::kNone, "quit"},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A token from the file, fit to be quoted in a message: printable ASCII as it is, any other
// byte as \xNN, and long tokens cut short.
std::string Quote(std::string_view token) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kLongest = 40;
  std::string result = "\"";
  for (std::size_t i = 0; i < token.size() && i < kLongest; ++i) {
    const auto byte = static_cast<unsigned char>(token[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      result += static_cast<char>(byte);
    } else {
      // Two hex digits from the high and low nibble, so the byte 0x81 becomes \x81.
      result += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  // Only the first 40 bytes are shown, so a 50-byte token is quoted as its first 40 bytes followed
  // by "...".
  if (token.size() > kLongest) result += "...";
  return result + "\"";
}

// The fields of one line after the frame number, read one at a time.
class Fields {
 public:
  explicit Fields(std::string_view rest) : rest_(rest) {}

  // Returns a maximal run of non-blank bytes, so it never yields an empty field; returns nullopt
  // once only blanks remain.
  std::optional<std::string_view> Next() {
    SkipBlanks();
    if (rest_.empty()) return std::nullopt;
    std::size_t end = 0;
    while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
    const std::string_view field = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return field;
  }

  // Everything after the one separator that follows the previous field, blanks included.
  std::string_view Rest() {
    // Drops exactly one blank, so for "text  hi" the result is " hi", with the second space kept.
    if (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }

  // Skips trailing blanks first, so blanks at the end of a line never count as an extra argument.
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

// Parses one line; problems are thrown as plain strings and given file and line by the caller.
class LineParser {
 public:
  LineParser(std::string_view line, std::uint32_t previous_frame)
      : fields_(line), previous_frame_(previous_frame) {}

  ScriptedAction Parse() {
    ScriptedAction action;
    // Dereferencing is sound because ParseScriptedInput never passes a line that holds only
    // blanks, so a first field always exists.
    action.frame = ParseFrame(*fields_.Next());
    const std::optional<std::string_view> name = fields_.Next();
    if (!name) throw std::string("no event after the frame number");
    const EventSyntax* syntax = Find(*name);
    if (!syntax) throw "unknown event " + Quote(*name);
    // Set before any argument parsing, because Usage reads the usage text through syntax_.
    syntax_ = syntax;
    action.kind = syntax->kind;
    ParseArguments(action);
    // Never fires for text and preedit lines, because Rest has already consumed the whole line.
    if (!fields_.AtEnd()) Usage("too many arguments");
    return action;
  }

 private:
  static const EventSyntax* Find(std::string_view name) {
    for (const EventSyntax& syntax : kEvents) {
      if (syntax.name == name) return &syntax;
    }
    return nullptr;
  }

  // Always throws, for example "missing X; expected move X Y".
  [[noreturn]] void Usage(std::string_view problem) const {
    throw std::string(problem) + "; expected " + std::string(syntax_->usage);
  }

  std::string_view Required(std::string_view what) {
    const std::optional<std::string_view> field = fields_.Next();
    if (!field) Usage("missing " + std::string(what));
    return *field;
  }

  // Unsigned from_chars accepts neither a sign nor trailing junk: "-1" and "3x" are not decimal,
  // while "4294967296" is out of range. Equal frames pass the order check; a smaller frame fails
  // it.
  std::uint32_t ParseFrame(std::string_view field) const {
    std::uint32_t frame = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), frame);
    if (error == std::errc::result_out_of_range) throw "the frame number " + Quote(field) + " is too large";
    if (error != std::errc() || end != field.data() + field.size()) {
      throw "the frame number " + Quote(field) + " is not a decimal number";
    }
    if (frame < previous_frame_) {
      throw "frame " + std::to_string(frame) + " comes after frame " + std::to_string(previous_frame_) +
          "; frames must not decrease";
    }
    return frame;
  }

  // Signed int, so "-5" is accepted as a position left of or above the panel.
  int ParseCoordinate(std::string_view what) {
    const std::string_view field = Required(what);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) {
      Usage(std::string(what) + " " + Quote(field) + " is not a whole number");
    }
    return value;
  }

  std::uint8_t ParseVirtualKey() {
    const std::string_view field = Required("the key code");
    // The 0x prefix counts only when digits follow, so "0x" alone is parsed as decimal and fails
    // at the 'x'. "0x1B" and "27" both give 27, while "0" and "256" fail the range check.
    const bool hex = field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
    const std::string_view digits = hex ? field.substr(2) : field;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 255) {
      Usage("the key code " + Quote(field) + " is not a number from 1 to 255 (or 0x01 to 0xFF)");
    }
    return static_cast<std::uint8_t>(value);
  }

  // Ends without a return because Usage never returns.
  template <typename T>
  T ParseChoice(std::string_view what, std::string_view first_name, T first, std::string_view second_name, T second) {
    const std::string_view field = Required(what);
    if (field == first_name) return first;
    if (field == second_name) return second;
    Usage(std::string(what) + " " + Quote(field) + " is not " + std::string(first_name) + " or " +
          std::string(second_name));
  }

  // The converter's KestError is rethrown as a string so that ParseScriptedInput can attach the
  // file and line.
  std::string ToCp932(std::string_view utf8, std::string_view what) const {
    try {
      return cp932::FromUtf8(utf8);
    } catch (const KestError&) {
      throw std::string(what) + " is not UTF-8, or has a character with no Shift-JIS form";
    }
  }

  void ParseArguments(ScriptedAction& action) {
    switch (syntax_->arguments) {
      case Arguments::kNone:
        break;
      case Arguments::kPoint:
        action.position.x = ParseCoordinate("X");
        action.position.y = ParseCoordinate("Y");
        break;
      case Arguments::kButton:
        action.button = ParseChoice("the button", "left", MouseButton::kLeft, "right", MouseButton::kRight);
        break;
      case Arguments::kWheel:
        action.wheel = ParseChoice("the direction", "up", WheelDirection::kUp, "down", WheelDirection::kDown);
        break;
      case Arguments::kKey:
        action.virtual_key = ParseVirtualKey();
        break;
      // Text keeps its inner and leading blanks beyond the single separator: "1 text  a b" types "
      // a b".
      case Arguments::kText: {
        const std::string_view text = fields_.Rest();
        if (text.empty()) Usage("missing the text");
        action.text = ToCp932(text, "the text");
        break;
      }
      case Arguments::kPreedit: {
        // The text, then the caret in characters when the last field is a number after it; no
        // text ends the composition.
        std::string_view text = fields_.Rest();
        std::optional<std::size_t> caret;
        // A final field that is all digits is always read as the caret, so "preedit abc 12" means
        // the text "abc" with the caret after 12 characters.
        const std::size_t blank = text.find_last_of(" \t");
        if (blank != std::string_view::npos) {
          const std::string_view last = text.substr(blank + 1);
          std::size_t value = 0;
          const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), value);
          if (!last.empty() && error == std::errc() && end == last.data() + last.size()) {
            caret = value;
            text = text.substr(0, blank);
          }
        }
        action.text = ToCp932(text, "the text");
        // The caret as a byte offset: after `caret` characters, at the end without one.
        std::size_t at = 0;
        // Counts characters by their CP932 lengths and stops at the end of the text, so a caret
        // past the end clamps there. For two two-byte characters and caret 1, at ends at 2; with
        // no caret it ends at the text's size. Empty text gives caret 0, which ends the
        // composition.
        for (std::size_t chars = 0; at < action.text.size() && (!caret || chars < *caret); ++chars)
          at += cp932::CharLength(action.text, at);
        action.caret = at;
        break;
      }
      case Arguments::kAnswer: {
        const std::string_view field = Required("the answer");
        const std::optional<MessageAnswer> answer = AnswerFromName(field);
        // Any name that AnswerFromName does not map is a usage error.
        if (!answer) Usage("the answer " + Quote(field) + " is not ok, cancel, yes or no");
        action.answer = *answer;
        break;
      }
      case Arguments::kEvent:
        // The handler is required and the sender optional; a third field is rejected as too many
        // arguments.
        action.text = ToCp932(Required("the handler"), "the handler");
        if (const std::optional<std::string_view> sender = fields_.Next()) {
          action.sender = ToCp932(*sender, "the sender");
        }
        break;
    }
  }

  Fields fields_;
  std::uint32_t previous_frame_;
  const EventSyntax* syntax_ = nullptr;
};

}  // namespace

// The message reads "FILE:LINE: problem", while File, Line and Problem keep the parts separately.
ScriptedInputError::ScriptedInputError(std::string_view file, int line, std::string_view problem)
    : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " + std::string(problem)),
      file_(file),
      line_(line),
      problem_(problem) {}

ScriptedInputError::ScriptedInputError(std::string_view file, std::string_view problem)
    : std::runtime_error(std::string(file) + ": " + std::string(problem)), file_(file), line_(0), problem_(problem) {}

ScriptedInput ParseScriptedInput(std::string_view text, std::string_view file) {
  ScriptedInput input{std::string(file), {}};
  std::uint32_t previous_frame = 0;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the last line is still read; a trailing newline adds no empty line
    // because the loop ends once the text is empty.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before skipping, so blank and comment lines keep line numbers matching the file.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    // A '#' counts only as the first non-blank character; later on a line it is part of a field.
    if (first == line.size() || line[first] == '#') continue;
    try {
      ScriptedAction action = LineParser(line, previous_frame).Parse();
      action.line = line_number;
      // Updated only after a line parses, so each line is checked against the last accepted frame.
      previous_frame = action.frame;
      input.actions.push_back(std::move(action));
    } catch (const std::string& problem) {
      throw ScriptedInputError(file, line_number, problem);
    }
  }
  return input;
}

ScriptedInput LoadScriptedInput(const std::string& path) {
  // Binary mode keeps any CR bytes, and the parser strips a CR before each line break itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptedInputError(path, "cannot be opened");
  std::string text;
  char buffer[65536];
  // The final partial read fails the stream but still sets gcount, so its bytes are appended
  // before the loop stops.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each 64 KiB chunk, so reading stops within one chunk of the cap. The shift by
    // 20 reports the cap in MiB.
    if (text.size() > kMaxScriptBytes) {
      throw ScriptedInputError(path, "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    }
  }
  // bad() separates a read failure from the normal end of file, which also ends the loop above.
  if (in.bad()) throw ScriptedInputError(path, "cannot be read");
  return ParseScriptedInput(text, path);
}

}  // namespace kest::platform
