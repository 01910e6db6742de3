#pragma once
// What message boxes need from the rest of the player: the glyph cache, the text of a text
// command in a scenario page, VAR expressions run in the interpreter's store, the player's text
// delay, and the backlog and read marks. The session fills these in; a scene without them shows
// text without glyphs, finds no pages and records nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "objects/history/new_history.h"
#include "text/elements.h"

namespace kest {

class TFontPixelManager;

// A shown page as the backlog notes it when the box leaves it.
struct HistoryPendingPage {
  std::string box;
  std::string page_file;
  std::string extra_text;  // the page's VAR values, one "expression=value" per line
  std::int32_t page_index = 0;
  std::int32_t first_line = 0;  // element indexes of the page's first and last element
  std::int32_t last_line = -1;
  std::int32_t command = 0;
  std::int32_t box_width = 0, box_height = 0;
};

// A page a box starts to show, for the player's text log.
struct PageStartReport {
  enum class Source : std::uint8_t { Command, Text, History };
  std::string box;
  Source source = Source::Text;
  std::string page_file;  // the scenario page of the text command (Command only)
  std::int32_t command = 0;
  std::int32_t page_index = 0;
  std::int32_t page_count = 0;
  std::string text;  // CP932, line breaks "\n", VAR values in place
  bool read = false;  // the read marks held the page before it was shown
};

struct MessageServices {
  TFontPixelManager* glyphs = nullptr;
  // The stored text block of the text command at `command` in the page file: none when the page
  // is missing or the command is not a text command.
  std::function<std::optional<std::string>(const std::string& page_file, std::int32_t command)> command_text;
  // A VAR's value as text; none when it fails.
  std::function<std::optional<std::string>(const TWdOpeVar& var)> evaluate;
  // "@TextDelay": the wait of each character of new text, in milliseconds.
  std::function<std::int32_t()> text_delay;
  // The source line a text command was written on; none without one.
  std::function<std::optional<std::int32_t>(const std::string& page_file, std::int32_t command)> command_line;
  // Each page a box starts to show.
  std::function<void(const PageStartReport& report)> page_started;

  // Read marks: whether the page of the command was shown to the end before; the mark noted
  // when a page starts, and entered once it has been shown to the end.
  std::function<bool(const std::string& page_file, std::int32_t command, std::int32_t page)> is_read;
  std::function<void(const std::string& box, const std::string& page_file, std::int32_t page, std::int32_t command)>
      set_read_pending;
  std::function<void(const std::string& box)> commit_read;
  // The backlog: the page noted while shown, entered when the box leaves it.
  std::function<void(const HistoryPendingPage& page)> set_history_pending;
  std::function<void(const std::string& box)> commit_history;
  // The six values the history-format command registered (all 0 before one did).
  std::function<HistoryLayout()> history_layout;
};

}  // namespace kest
