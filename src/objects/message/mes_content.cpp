// Rebuilding a message box's pages from where its text came from: one text command laid out
// into its own pages, backlog items stacked on one page, or several noted commands stacked by
// their recorded sizes. The commands are fetched through the box's page cache.

#include <algorithm>

#include "objects/message/mes.h"
#include "objects/message/history_pages.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"

namespace kest {

namespace {

std::int32_t Bottom(const TWdPage& page) {
  std::int32_t bottom = 0;
  for (const TWdRow& row : page.rows) bottom = std::max(bottom, row.top + row.height);
  return bottom;
}

std::int32_t Bottom(const std::vector<TWdPage>& pages) {
  std::int32_t bottom = 0;
  for (const TWdPage& page : pages) bottom = std::max(bottom, Bottom(page));
  return bottom;
}

// Moves the rows of `from` onto `to`, each shifted down by `offset`.
void MoveRows(TWdPage& to, TWdPage& from, std::int32_t offset) {
  for (TWdRow& row : from.rows) {
    row.top = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{row.top} + offset, INT32_MIN / 2, INT32_MAX / 2));
    to.height = std::max(to.height, row.top + row.height);
    to.rows.push_back(std::move(row));
  }
  from.rows.clear();
}

}  // namespace

void TKestMes::Rebuild(bool start) {
  if (word_.IsExpanding()) return;
  Invalidate();
  text_.clear();
  CommitPendingHistory();
  if (read_mode_ == ReadMode::Command && Shown() != nullptr) RecordShownPage();
  pages_.clear();
  page_index_ = -1;
  ApplySettings();
  word_.Clear();
  stack_starts_.clear();

  const auto fetch = [this](const std::string& page_file, std::int32_t command) -> const TVxWord* {
    return mes_data_.PageCache.Find(page_file, command, [this](const std::string& file, std::int32_t index) {
      const MessageServices& services = Owner().Messages();
      std::optional<std::string> block = services.command_text ? services.command_text(file, index) : std::nullopt;
      if (!block) return std::unique_ptr<TVxWord>();
      auto parsed = std::make_unique<TVxWord>();
      ParseInto(*parsed, *block);
      return parsed;
    });
  };
  // Appends a command's elements [first, last] to the box's word, VAR values expanded (from
  // the saved values when there are some); answers where they begin, none when the command is
  // missing. The range counts the command's elements with its values in place, as the box that
  // recorded it counted them.
  const auto append = [&](const std::string& page_file, std::int32_t command, std::int32_t first, std::int32_t last,
                          const std::string& extra) -> std::optional<std::size_t> {
    const TVxWord* parsed = fetch(page_file, command);
    if (parsed == nullptr) return std::nullopt;
    const std::size_t begin = word_.Elements().size();
    word_.AppendCopies(*parsed, 0);
    word_.VarValues = ExtraTextLines(extra);
    word_.Expand(begin);
    word_.VarValues.clear();
    if (last >= 0) word_.EraseElements(begin + static_cast<std::size_t>(last) + 1, word_.Elements().size());
    word_.EraseElements(begin, begin + static_cast<std::size_t>(std::max(first, 0)));
    return begin;
  };
  // Lays the elements from `begin` out into `pages`; none there, nothing is laid out.
  const auto lay_out = [this](std::vector<TWdPage>& pages, std::size_t begin) {
    if (begin < word_.Elements().size()) word_.Layout(pages, begin);
  };
  const auto at_size = [this](std::int32_t width, std::int32_t height, auto lay_out) {
    const std::int32_t kept_width = word_.LayoutWidth, kept_height = word_.PageHeight;
    word_.LayoutWidth = width;
    word_.PageHeight = height;
    lay_out();
    word_.LayoutWidth = kept_width;
    word_.PageHeight = kept_height;
  };

  const std::vector<MesHistoryItem>& history = mes_data_.History;
  const std::vector<MesSource>& sources = mes_data_.Sources;
  if (!history.empty()) {
    if (history.size() == 1 && mes_data_.HistoryTotal() == 0) {
      const MesHistoryItem& item = history.front();
      if (const auto begin = append(item.page_file, item.command, item.first_line, item.last_line, item.extra_text))
        lay_out(pages_, *begin);
    } else {
      TWdPage& page = pages_.emplace_back();
      page.width = word_.LayoutWidth;
      std::int64_t offset = scroll_base_;
      for (const MesHistoryItem& item : history) {
        const auto begin = append(item.page_file, item.command, item.first_line, item.last_line, item.extra_text);
        if (!begin) break;  // a missing page ends the backlog shown
        stack_starts_.push_back(*begin);
        std::vector<TWdPage> scratch;
        lay_out(scratch, *begin);
        const std::int32_t bottom = Bottom(scratch);
        for (TWdPage& part : scratch) MoveRows(page, part, static_cast<std::int32_t>(offset));
        offset += bottom + word_.LineSpacing;
      }
    }
  } else if (sources.size() == 1 && sources.front().page_number < 0) {
    const MesSource& source = sources.front();
    if (const auto begin = append(source.page_file, source.command, 0, -1, {}))
      at_size(source.width, source.height, [&] { lay_out(pages_, *begin); });
  } else if (!sources.empty()) {
    TWdPage& page = pages_.emplace_back();
    page.width = word_.LayoutWidth;
    std::int64_t offset = 0;
    for (const MesSource& source : sources) {
      const auto begin = append(source.page_file, source.command, 0, -1, {});
      if (!begin) break;
      stack_starts_.push_back(*begin);
      std::vector<TWdPage> scratch;
      at_size(source.width, source.height, [&] { lay_out(scratch, *begin); });
      const auto number = static_cast<std::size_t>(std::max(source.page_number, 0));
      std::int32_t bottom = 0;
      if (number < scratch.size()) {
        bottom = Bottom(scratch[number]);
        MoveRows(page, scratch[number], static_cast<std::int32_t>(offset));
      }
      offset += flow_ ? bottom + word_.LineSpacing : source.height;
    }
  }
  if (pages_.empty()) return;
  for (TWdPage& page : pages_) word_.ResetReveal(page);
  if (start) {
    page_index_ = 0;
    scroll_y_ = 0;
    StartPage();
  }
  needs_redraw_ = first_draw_ = true;
}

void TKestMes::ShowHistory(const HistorySelection& selection, bool flow) {
  if (word_.IsExpanding()) return;
  read_mode_ = ReadMode::History;
  flow_ = flow;
  mes_data_.Sources.clear();
  mes_data_.History.clear();
  scroll_base_ = 0;
  if (selection.new_style) {
    // The copied items rely on each other for their page file names; each gets its own here.
    const TKestHistData& items = selection.items;
    for (std::size_t i = 0; i < items.Count(); ++i)
      mes_data_.History.push_back({items.EffectivePageFile(i), items.Commands[i], items.FirstLines[i],
                                   items.LastLines[i], items.Heights[i], items.ExtraTexts[i]});
    scroll_base_ = selection.scroll_base;
  } else {
    for (const THistoryOldData& source : selection.sources)
      mes_data_.Sources.push_back({source.page_file, source.command, source.page_index, source.width, source.height});
    TKestControl::WriteProperty(PR_OFFSETY, 0);
  }
  Rebuild(false);
  if (!pages_.empty()) SelectPage(0);
}

}  // namespace kest
