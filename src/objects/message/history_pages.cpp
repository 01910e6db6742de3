/*
 * Lays a recorded backlog page out again at the history layout and reports, for each resulting
 * page, its height and element range. The call operator parses the command's text only when the
 * page file or command differs from the previous call; the page file is compared with
 * cp932::SameText. It then copies the parsed elements into a second word, restores the VAR values
 * from the extra text, expands them, and lays out from the first requested element. ExtraTextLines
 * splits the extra text into its non-empty lines.
 */
#include "objects/message/history_pages.h"

#include "core/cp932.h"
#include "core/errors.h"
#include "objects/message/message_services.h"
#include "text/text_block.h"

namespace kest {

// Splits at every CR or LF and drops empty pieces, so CR LF leaves no blank line: "a=1\r\nb=2"
// gives {"a=1", "b=2"}, and an empty string gives no lines.
std::vector<std::string> ExtraTextLines(const std::string& extra) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < extra.size()) {
    std::size_t end = extra.find_first_of("\r\n", start);
    if (end == std::string::npos) end = extra.size();
    if (end > start) lines.push_back(extra.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void THistoryPages::ForgetParsed() {
  parsed_.Clear();
  parsed_page_.clear();
  parsed_command_ = -1;
}

std::optional<std::vector<PageSpan>> THistoryPages::operator()(const std::string& page_file, std::int32_t command,
                                                                std::int32_t first_line, std::int32_t last_line,
                                                                const std::string& extra_text,
                                                                const HistoryLayout& layout) {
  // The kept parse is reused only when both the command index and the page file match. Any other
  // request discards it before the new text is fetched.
  if (parsed_command_ != command || !cp932::SameText(parsed_page_, page_file)) {
    ForgetParsed();
    const std::optional<std::string> block =
        services_.command_text ? services_.command_text(page_file, command) : std::nullopt;
    if (!block) return std::nullopt;
    try {
      ParseTextBlock(parsed_, *block, 0, "backlog text");
    } catch (const KestError&) {
      // What was read before the fault is laid out, as the box showed it.
    }
    // The page and command are noted even when parsing stopped at a fault, so a faulty command is
    // not parsed again on the next call.
    parsed_page_ = page_file;
    parsed_command_ = command;
  }

  word_.Clear();
  word_.Glyphs = services_.glyphs;
  word_.Evaluate = services_.evaluate;
  word_.Paging = true;
  word_.DefaultSize = std::clamp(layout.font_height, 1, kMaxMarkupSize);
  word_.DefaultBorder = std::clamp(layout.outline_width, 0, kMaxMarkupBorder);
  word_.DefaultShadow = std::clamp(layout.shadow_offset, 0, kMaxMarkupShadow);
  word_.LayoutWidth = std::clamp(layout.layout_width, 0, kMaxTextArea);
  word_.PageHeight = std::clamp(layout.layout_height, 0, kMaxTextArea);
  word_.LineSpacing = std::clamp(layout.line_spacing, 0, kMaxTextArea);
  word_.AppendCopies(parsed_, 0);
  // VarValues are set only for the Expand call and emptied after it, so later uses of word_ start
  // without them.
  word_.VarValues = ExtraTextLines(extra_text);
  word_.Expand(0);
  word_.VarValues.clear();

  std::vector<PageSpan> spans;
  const std::size_t count = word_.Elements().size();
  const std::size_t first = static_cast<std::size_t>(std::max(first_line, 0));
  // A first line past the end gives an empty list rather than none. None stays reserved for a
  // command whose text cannot be had.
  if (first >= count) return spans;
  std::vector<TWdPage> pages;
  word_.Layout(pages, first, last_line < 0 ? -1 : std::int64_t{last_line});
  for (const TWdPage& page : pages) {
    const auto [page_first, page_last] = PageElementRange(page);
    // Pages whose element range is empty (last below zero) are left out of the result.
    if (page_last < 0) continue;
    spans.push_back({page.height, page_first, page_last});
  }
  return spans;
}

}  // namespace kest
