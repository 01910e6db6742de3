#pragma once
// The backlog's own layout: a recorded page is laid out again, at the history layout, from the
// text command it came from, to learn how many backlog pages it makes and how high each is.
// The command's text is parsed once and kept while the backlog enters consecutive pages of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/history/new_history.h"
#include "text/vx_word.h"

namespace kest {

struct MessageServices;

class THistoryPages {
 public:
  explicit THistoryPages(const MessageServices& services) : services_(services) {}

  // Lays out elements first..last (indexes into the command's text with its VAR values in
  // place; last -1: to the end) of text command `command` of `page_file`, with the values the
  // page showed (`extra_text`, one "expression=value" per line) restored first. None when the
  // command's text cannot be had.
  std::optional<std::vector<PageSpan>> operator()(const std::string& page_file, std::int32_t command,
                                                  std::int32_t first_line, std::int32_t last_line,
                                                  const std::string& extra_text, const HistoryLayout& layout);
  // The command parsed last is forgotten (the backlog was cleared or read from a save).
  void ForgetParsed();

 private:
  const MessageServices& services_;
  TVxWord parsed_;  // the command's elements as stored
  std::string parsed_page_;
  std::int32_t parsed_command_ = -1;
  TVxWord word_;  // a copy with the VAR values in place, laid out
};

// The "expression=value" lines of a page's extra text.
std::vector<std::string> ExtraTextLines(const std::string& extra);

}  // namespace kest
