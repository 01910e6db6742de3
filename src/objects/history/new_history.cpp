/*
 * Keeps the backlog. SetPending notes the shown page, and CommitPending enters it in one of two
 * styles. New-style, the HistoryPageLayout callback lays the page out at the stored layout, and
 * each resulting span becomes an item packed into the last record while it fits the layout height.
 * Old-style, the page becomes one whole-box entry. HistoryMax trims the oldest records or entries
 * after each entry. Select turns pixel or entry positions into what a box shows. Saving and
 * loading switch form at versions 113 and 124, and loading swaps in a freshly read copy.
 */
#include "objects/history/new_history.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/cp932.h"

namespace kest {
namespace {

// Saturates instead of wrapping: 2147483000 + 1000 gives INT32_MAX, and anything below INT32_MIN
// gives INT32_MIN.
std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void TKestNewHistory::SetPending(const HistoryBox& box, const HistoryPage& page, const HistoryLayout& history_layout) {
  // The previous pending page index survives unless the font height is 0 below, so new-style
  // noting keeps whatever index was last taken old-style.
  const std::int32_t page_index = pending_.page_index;
  pending_ = page;
  pending_.page_index = page_index;
  pending_box_.name = box.name;
  if (history_layout.font_height == 0) {
    pending_box_.width = box.width;
    pending_box_.height = box.height;
    pending_.page_index = page.page_index;
  }
  // Only an empty new-style list lets the layout change, so once a new-style entry exists the
  // style and line metrics stay fixed. Old entries do not block this.
  if (entries_.Empty()) layout_ = history_layout;
}

void TKestNewHistory::CommitPending(const std::string& box_name) {
  // Nothing happens when no page is pending or another box noted it, so one box cannot enter
  // another box's page.
  if (pending_.page_file.empty() || !cp932::SameText(pending_box_.name, box_name)) return;
  if (NewStyle())
    EnterNewStyle();
  else
    EnterOldStyle();
  // Cleared after entering, even when the layout dropped the page, so a second CommitPending for
  // the same box enters nothing twice. A throw from EnterNewStyle leaves it pending.
  pending_.page_file.clear();
}

void TKestNewHistory::EnterNewStyle() {
  if (!layout_pages_) throw std::logic_error("backlog: no page layout connected for the history layout");
  const std::optional<std::vector<PageSpan>> pages = layout_pages_(
      pending_.page_file, pending_.command, pending_.first_line, pending_.last_line, pending_.extra_text, layout_);
  // Both a missing page file and a command that is not a text command yield no pages. Nothing is
  // entered and no trimming happens.
  if (!pages) return;  // the file or the text command is gone: the page is dropped
  for (const PageSpan& page : *pages) {
    // Each item includes the line spacing: a 40-pixel page with spacing 4 takes 44 pixels. It is
    // summed in 64 bits and clamped when stored.
    const std::int64_t height = std::int64_t{page.height} + layout_.line_spacing;
    const HistItem item{pending_.page_file, pending_.command, page.first_line,
                        page.last_line,     ClampToInt32(height), pending_.extra_text};
    // Read before adding, so a new record's first item still stores its name empty when it repeats
    // the last item of the record before.
    const std::string previous = entries_.LastEffectivePageFile();
    // Layout height 400, last Total 360, item 44: 404 > 400, so a new record starts. A new record
    // takes the item even when the item alone exceeds the layout height.
    if (!entries_.Empty() && std::int64_t{layout_.layout_height} >= height + entries_.Last().Total)
      entries_.Last().Append(item, previous);
    else
      entries_.Add().Append(item, previous);
  }
  while (HistoryMax > 0 && entries_.Count() > static_cast<std::size_t>(HistoryMax)) entries_.DeleteFirst();
}

void TKestNewHistory::EnterOldStyle() {
  AppendOld({pending_.page_file, pending_.command, pending_.page_index, pending_box_.width, pending_box_.height});
  while (HistoryMax > 0 && old_entries_.size() > static_cast<std::size_t>(HistoryMax)) DeleteOldestOld();
}

void TKestNewHistory::AppendOld(THistoryOldData entry) {
  // The name is stored only when it differs, ignoring case, from the previous effective one.
  // Otherwise it is kept empty.
  if (!old_entries_.empty() && cp932::SameText(OldPageFile(old_entries_.size() - 1), entry.page_file))
    entry.page_file.clear();
  old_entries_.push_back(std::move(entry));
}

void TKestNewHistory::DeleteOldestOld() {
  // Copied before the erase, because the reference would dangle afterwards.
  const std::string name = old_entries_.front().page_file;
  old_entries_.erase(old_entries_.begin());
  // The next entry may have relied on the dropped one's name.
  if (!old_entries_.empty() && old_entries_.front().page_file.empty()) old_entries_.front().page_file = name;
}

std::string TKestNewHistory::OldPageFile(std::size_t index) const {
  // Counts down from index to 0 inclusive without the unsigned index wrapping. Returns empty when
  // no entry up to index has a name.
  for (std::size_t i = index + 1; i-- > 0;)
    if (!old_entries_[i].page_file.empty()) return old_entries_[i].page_file;
  return {};
}

// Keeps HistoryMax, the layout and the pending box, so the style stays as it was.
void TKestNewHistory::Clear() {
  entries_.Clear();
  old_entries_.clear();
  pending_.page_file.clear();
  pending_.extra_text.clear();
  // The layout's memory of the last parsed command must go, or a later page of that command could
  // be laid out from stale parsing.
  ResetParsed();
}

std::size_t TKestNewHistory::EntryCount() const { return NewStyle() ? entries_.Count() : old_entries_.size(); }

std::int32_t TKestNewHistory::TotalSize() const {
  return NewStyle() ? ClampToInt32(entries_.Height()) : ClampToInt32(static_cast<std::int64_t>(old_entries_.size()));
}

HistorySelection TKestNewHistory::Select(std::int32_t start, std::int32_t count) const {
  HistorySelection selection;
  selection.new_style = NewStyle();
  const std::int64_t first_position = std::max(start, 0);
  // TotalSize 1000, start 900, count 300: shown is 100, so the selection never runs past the
  // backlog's end.
  const std::int64_t shown = std::min<std::int64_t>(count, std::int64_t{TotalSize()} - first_position);
  if (shown < 1) return selection;

  if (!NewStyle()) {
    for (std::int64_t i = first_position; i < first_position + shown && i < std::ssize(old_entries_); ++i) {
      THistoryOldData source = old_entries_[static_cast<std::size_t>(i)];
      // Each copy gets its effective name, because the selection may start after the entry that
      // held it.
      source.page_file = OldPageFile(static_cast<std::size_t>(i));
      selection.sources.push_back(std::move(source));
    }
    return selection;
  }

  // Positions are pixels over the whole backlog: an entry starts where the totals of the ones
  // before it end, an item where the heights before it in its entry end.
  const std::int64_t end_position = first_position + shown;
  bool found_first = false;
  std::int64_t entry_base = 0;
  for (std::size_t e = 0; e < entries_.Count(); ++e) {
    const TKestHistData& entry = entries_[e];
    // Totals 400 and 400 with start 450: the first entry is skipped whole and entry_base becomes
    // 400.
    if (!found_first && entry_base + entry.Total <= first_position) {
      entry_base += entry.Total;
      continue;
    }
    std::int64_t item_start = entry_base;
    for (std::size_t i = 0; i < entry.Count(); ++i) {
      const std::int64_t item_end = item_start + entry.Heights[i];
      // The first item whose end passes the start begins the selection, even if it began before
      // the start.
      if (!found_first && item_end > first_position) {
        found_first = true;
        // Zero or negative: an item spanning 420–464 with start 450 gives -30, which scrolls its
        // top out of view.
        selection.scroll_base = ClampToInt32(item_start - first_position);
        // The copy starts with its page file written in, whatever the item relied on before.
        HistItem item = entry.Item(i);
        item.page_file = entries_.EffectivePageFile(e, i);
        selection.items.AppendStored(item);
      } else if (found_first) {
        // Later items keep their stored names. An empty name refers back to an earlier copied
        // item, since AppendStored stores it as given.
        selection.items.AppendStored(entry.Item(i));
      }
      // The walk stops at the first item reaching the end position, so the last item may reach
      // past the view.
      if (found_first && item_end >= end_position) return selection;
      item_start = item_end;
    }
    entry_base += entry.Total;
  }
  return selection;
}

void TKestNewHistory::SaveToStream(ByteWriter& out, std::int32_t version) const {
  // Versions below 113 use the columnar form with no layout and no new entries, so new-style
  // entries are not written.
  const bool by_column = version < kHistLayoutVersion;
  if (by_column) {
    out.LString("");  // a leading string that old saves carry and readers discard
    out.I32(static_cast<std::int32_t>(old_entries_.size()));
    for (const THistoryOldData& entry : old_entries_) out.LString(entry.page_file);
    for (const THistoryOldData& entry : old_entries_) out.I32(entry.command);
    for (const THistoryOldData& entry : old_entries_) out.I32(entry.page_index);
    for (const THistoryOldData& entry : old_entries_) {
      out.I32(entry.width);
      out.I32(entry.height);
    }
  } else {
    out.I32(static_cast<std::int32_t>(old_entries_.size()));
    for (const THistoryOldData& entry : old_entries_) {
      out.LString(entry.page_file);
      out.I32(entry.command);
      out.I32(entry.page_index);
      out.I32(entry.width);
      out.I32(entry.height);
    }
  }

  out.LString(pending_.page_file);
  out.I32(pending_.command);
  out.I32(pending_.page_index);
  out.I32(pending_box_.width);
  out.I32(pending_box_.height);
  out.LString(pending_box_.name);
  // Old saves end after the pending box name. Everything below exists only from version 113.
  if (by_column) return;

  out.I32(HistoryMax);
  // The order of these six values must match the loop in LoadFromStream.
  for (const std::int32_t value : {layout_.font_height, layout_.outline_width, layout_.shadow_offset,
                                   layout_.layout_width, layout_.layout_height, layout_.line_spacing})
    out.I32(value);
  out.I32(pending_.first_line);
  out.I32(pending_.last_line);

  out.I32(static_cast<std::int32_t>(entries_.Count()));
  for (std::size_t e = 0; e < entries_.Count(); ++e) entries_[e].SaveToStream(out, version);

  // Only from version 124. It comes after the entries, so older readers stop before it.
  if (version >= kHistExtraTextVersion) out.LString(pending_.extra_text);
}

void TKestNewHistory::LoadFromStream(ByteReader& in, std::int32_t version) {
  // Read into a fresh backlog, so a broken stream leaves this one as it was.
  TKestNewHistory loaded;
  const bool by_column = version < kHistLayoutVersion;
  // Per old entry at least: a name length, command, page index and the box size.
  constexpr std::size_t kOldEntryBytes = 4 + 4 + 4 + 8;
  if (by_column) {
    in.LString();  // discarded
    const std::size_t count = in.Count(in.I32(), kOldEntryBytes, "old history entries");
    loaded.old_entries_.resize(count);
    for (THistoryOldData& entry : loaded.old_entries_) entry.page_file = in.LString();
    for (THistoryOldData& entry : loaded.old_entries_) entry.command = in.I32();
    for (THistoryOldData& entry : loaded.old_entries_) entry.page_index = in.I32();
    for (THistoryOldData& entry : loaded.old_entries_) {
      entry.width = in.I32();
      entry.height = in.I32();
    }
  } else {
    const std::size_t count = in.Count(in.I32(), kOldEntryBytes, "old history entries");
    // The count has already been checked against the bytes left, so reserving cannot ask for more
    // than the stream could hold.
    loaded.old_entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      THistoryOldData entry;
      entry.page_file = in.LString();
      entry.command = in.I32();
      entry.page_index = in.I32();
      entry.width = in.I32();
      entry.height = in.I32();
      loaded.old_entries_.push_back(std::move(entry));
    }
  }

  loaded.pending_.page_file = in.LString();
  loaded.pending_.command = in.I32();
  loaded.pending_.page_index = in.I32();
  loaded.pending_box_.width = in.I32();
  loaded.pending_box_.height = in.I32();
  loaded.pending_box_.name = in.LString();

  // An old save has no layout and no new entries: the backlog reads as old-style, with no
  // limit, whatever it held before.
  if (!by_column) {
    // Columnar saves leave HistoryMax at the fresh default 0, which means no limit.
    loaded.HistoryMax = in.I32();
    HistoryLayout& layout = loaded.layout_;
    for (std::int32_t* value : {&layout.font_height, &layout.outline_width, &layout.shadow_offset,
                                &layout.layout_width, &layout.layout_height, &layout.line_spacing})
      *value = in.I32();
    loaded.pending_.first_line = in.I32();
    loaded.pending_.last_line = in.I32();

    // Per record at least its item count and its total.
    const std::size_t count = in.Count(in.I32(), 8, "history entries");
    for (std::size_t e = 0; e < count; ++e) loaded.entries_.Add().LoadFromStream(in, version);

    if (version >= kHistExtraTextVersion) loaded.pending_.extra_text = in.LString();
  }

  // The callbacks are moved into the copy because the assignment below replaces them too. Without
  // this, the backlog would lose its page layout after a load.
  loaded.layout_pages_ = std::move(layout_pages_);
  loaded.reset_parsed_ = std::move(reset_parsed_);
  *this = std::move(loaded);
  // Runs after the swap, so a throwing read resets nothing.
  ResetParsed();
}

// The callbacks are left out, so two backlogs holding equal saved state compare equal.
bool TKestNewHistory::operator==(const TKestNewHistory& other) const {
  return HistoryMax == other.HistoryMax && layout_ == other.layout_ && entries_ == other.entries_ &&
         old_entries_ == other.old_entries_ && pending_box_ == other.pending_box_ && pending_ == other.pending_;
}

}  // namespace kest
