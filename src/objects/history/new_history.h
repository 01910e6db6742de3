#pragma once
// TKestNewHistory: the backlog. Every page a recording message box showed is noted as the
// pending entry while it is shown and entered once the box leaves it, so that scripts can show
// earlier text again in a message box.
//
// Two styles: while no history layout with a width was registered the backlog is old-style and
// keeps whole box pages (page file, command, page index, box size); otherwise it is new-style and
// keeps the laid-out pages of the history layout as items grouped into entries of at most the
// layout height, addressed by pixel positions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/history/hist_data.h"

namespace kest {

// The six values of a message box that the history-format command copies into the player's
// history layout.
struct HistoryLayout {
  std::int32_t font_height = 0;
  std::int32_t outline_width = 0;
  std::int32_t shadow_offset = 0;
  std::int32_t layout_width = 0;
  std::int32_t layout_height = 0;
  std::int32_t line_spacing = 0;

  bool operator==(const HistoryLayout&) const = default;
};

// One page of a text command laid out at the history layout: its height (without the line
// spacing) and the element indexes of its first and last glyph.
struct PageSpan {
  std::int32_t height = 0;
  std::int32_t first_line = 0;
  std::int32_t last_line = 0;
};

// Lays out lines first..last (-1: to the end) of text command `command` of `page_file`, with
// `extra_text` restored into the engine, at the layout; none when the file is not in the archive
// or the command is not a text-insertion command.
using HistoryPageLayout = std::function<std::optional<std::vector<PageSpan>>(
    const std::string& page_file, std::int32_t command, std::int32_t first_line, std::int32_t last_line,
    const std::string& extra_text, const HistoryLayout& layout)>;

// The box that shows a page being noted.
struct HistoryBox {
  std::string name;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const HistoryBox&) const = default;
};

// What SetPending notes about the shown page.
struct HistoryPage {
  std::string page_file;
  std::string extra_text;
  std::int32_t page_index = 0;
  std::int32_t first_line = 0;
  std::int32_t last_line = -1;
  std::int32_t command = 0;

  bool operator==(const HistoryPage&) const = default;
};

// What ShowInBox puts into a box: old-style, the sources to stack (effective page files, the
// page index as the page to stack from, the recorded box size), with the box's vertical offset 0;
// new-style, the items to lay out (the first with its page file written in) and the ScrollBase.
struct HistorySelection {
  bool new_style = false;
  std::vector<THistoryOldData> sources;
  TKestHistData items;
  std::int32_t scroll_base = 0;

  bool Empty() const { return sources.empty() && items.Count() == 0; }
};

class TKestNewHistory {
 public:
  explicit TKestNewHistory(HistoryPageLayout layout_pages = {}) : layout_pages_(std::move(layout_pages)) {}

  void SetPageLayout(HistoryPageLayout layout_pages) { layout_pages_ = std::move(layout_pages); }
  // Called when the page layout's memory of the text command it parsed last must go (Clear and
  // reading a save), since consecutive pages of one command are parsed once.
  void SetParsedCommandReset(std::function<void()> reset) { reset_parsed_ = std::move(reset); }

  // Notes the shown page as the pending entry. With the history layout's font height 0 the
  // box's size and the page index are noted too; while there is no new-style entry the history
  // layout becomes the backlog's layout (so a layout registered before the first entry decides
  // the style).
  void SetPending(const HistoryBox& box, const HistoryPage& page, const HistoryLayout& history_layout);
  // Enters the pending page when one is noted and `box_name` (ignoring case) noted it.
  void CommitPending(const std::string& box_name);
  void Clear();

  bool NewStyle() const { return layout_.layout_width != 0; }
  // New-style: entries; old-style: old entries.
  std::size_t EntryCount() const;
  // New-style: the backlog height in pixels; old-style: the number of old entries.
  std::int32_t TotalSize() const;

  // The content to show for start and count (pixels new-style, entries old-style). A start
  // below 0 becomes 0, count is held to TotalSize - start, and a count below 1 selects nothing.
  HistorySelection Select(std::int32_t start, std::int32_t count) const;

  std::int32_t HistoryMax = 0;  // 0: no limit

  const HistoryLayout& Layout() const { return layout_; }
  const TKestHistDataList& Entries() const { return entries_; }
  const std::vector<THistoryOldData>& OldEntries() const { return old_entries_; }
  // The effective page file of old entry `index`.
  std::string OldPageFile(std::size_t index) const;
  bool HasPending() const { return !pending_.page_file.empty(); }

  void SaveToStream(ByteWriter& out, std::int32_t version = kHistNewestVersion) const;
  // Replaces the state. Raises FormatError, naming the stream and the offset, on a count or
  // length past the bytes left; the backlog is then left as it was.
  void LoadFromStream(ByteReader& in, std::int32_t version);

  // The saved state (everything but the page layout).
  bool operator==(const TKestNewHistory& other) const;

 private:
  void EnterNewStyle();
  void EnterOldStyle();
  void AppendOld(THistoryOldData entry);
  void DeleteOldestOld();

  void ResetParsed() const {
    if (reset_parsed_) reset_parsed_();
  }

  HistoryPageLayout layout_pages_;
  std::function<void()> reset_parsed_;
  HistoryLayout layout_;  // the layout engine's six values
  TKestHistDataList entries_;
  std::vector<THistoryOldData> old_entries_;
  HistoryBox pending_box_;  // the size is noted only while the history layout's font height is 0
  HistoryPage pending_;
};

}  // namespace kest
