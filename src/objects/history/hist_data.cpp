/*
 * Keeps history records as parallel vectors with one slot per item, plus a running total of item
 * heights. A page file equal to the previous effective page file is stored empty. An item's
 * effective name is found by scanning back to the nearest non-empty name, within a record or
 * across the list's records. When the list drops its first record, the empty first name of the
 * first non-empty remaining record is filled in, so lookups still resolve.
 */
#include "objects/history/hist_data.h"

#include "core/arith.h"
#include "core/cp932.h"

namespace kest {

void TKestHistData::Clear() {
  PageFiles.clear();
  Commands.clear();
  FirstLines.clear();
  LastLines.clear();
  Heights.clear();
  ExtraTexts.clear();
  Total = 0;
}

void TKestHistData::AppendStored(const HistItem& item) {
  PageFiles.push_back(item.page_file);
  Commands.push_back(item.command);
  FirstLines.push_back(item.first_line);
  LastLines.push_back(item.last_line);
  Heights.push_back(item.height);
  ExtraTexts.push_back(item.extra_text);
  // Heights add into Total through wrap::Add, while the list's Height sums the totals in 64 bits.
  Total = wrap::Add(Total, item.height);
}

void TKestHistData::Append(const HistItem& item, const std::string& previous_effective) {
  // The name compared against is the last item's effective name, or the caller's name for an empty
  // record. Example: after items "p1" and "" (effective "p1"), a new "p1" is stored empty.
  const std::string previous = Count() == 0 ? previous_effective : EffectivePageFile(Count() - 1);
  HistItem stored = item;
  if (!previous.empty() && cp932::SameText(previous, item.page_file)) stored.page_file.clear();
  AppendStored(stored);
}

HistItem TKestHistData::Item(std::size_t index) const {
  return {PageFiles[index], Commands[index], FirstLines[index], LastLines[index], Heights[index], ExtraTexts[index]};
}

std::string TKestHistData::EffectivePageFile(std::size_t index) const {
  // Counts down from index to 0 without going below zero; when no item up to index has a name, the
  // result is empty.
  for (std::size_t i = index + 1; i-- > 0;)
    if (!PageFiles[i].empty()) return PageFiles[i];
  return {};
}

void TKestHistData::ResolveFirst(const std::string& earlier) {
  // Only an empty first name is filled; a named first item keeps its own name.
  if (Count() > 0 && PageFiles[0].empty()) PageFiles[0] = earlier;
}

void TKestHistData::SaveToStream(ByteWriter& out, std::int32_t version) const {
  out.I32(static_cast<std::int32_t>(Count()));
  for (std::size_t i = 0; i < Count(); ++i) {
    out.LString(PageFiles[i]);
    out.I32(Commands[i]);
    out.I32(FirstLines[i]);
    out.I32(LastLines[i]);
    out.I32(Heights[i]);
    // Records below kHistExtraTextVersion carry no extra text, and LoadFromStream applies the same
    // test.
    if (version >= kHistExtraTextVersion) out.LString(ExtraTexts[i]);
  }
  out.I32(Total);
}

void TKestHistData::LoadFromStream(ByteReader& in, std::int32_t version) {
  Clear();
  const bool extra = version >= kHistExtraTextVersion;
  // Per item at least: a name length, four integers, and the extra text's length.
  const std::size_t count = in.Count(in.I32(), extra ? 24 : 20, "history items");
  for (std::size_t i = 0; i < count; ++i) {
    HistItem item;
    item.page_file = in.LString();
    item.command = in.I32();
    item.first_line = in.I32();
    item.last_line = in.I32();
    item.height = in.I32();
    if (extra) item.extra_text = in.LString();
    // Loaded items go through AppendStored, so names stay as stored with no comparison; Total is
    // then replaced by the stored value.
    AppendStored(item);
  }
  // The stored total is kept as written, so a record reads back and saves to the same bytes.
  Total = in.I32();
}

void TKestHistDataList::DeleteFirst() {
  if (entries_.empty()) return;
  // The name carried over is the dropped record's last effective name within itself, or empty for
  // an empty record.
  const std::string name = entries_.front().Count() ? entries_.front().EffectivePageFile(entries_.front().Count() - 1)
                                                    : std::string();
  entries_.erase(entries_.begin());
  // An item that relied on the dropped entry's name would otherwise lose its page file.
  for (TKestHistData& entry : entries_) {
    // Empty records are skipped, and only the first non-empty record is resolved.
    if (entry.Count() == 0) continue;
    entry.ResolveFirst(name);
    break;
  }
}

std::string TKestHistDataList::EffectivePageFile(std::size_t entry, std::size_t item) const {
  for (std::size_t e = entry + 1; e-- > 0;) {
    const TKestHistData& record = entries_[e];
    if (record.Count() == 0) continue;
    // In the requested record the scan starts at the item; in earlier records it starts at their
    // last item.
    const std::size_t from = e == entry ? item : record.Count() - 1;
    std::string name = record.EffectivePageFile(from);
    if (!name.empty()) return name;
  }
  return {};
}

std::string TKestHistDataList::LastEffectivePageFile() const {
  for (std::size_t e = entries_.size(); e-- > 0;)
    if (entries_[e].Count() > 0) return EffectivePageFile(e, entries_[e].Count() - 1);
  return {};
}

std::int64_t TKestHistDataList::Height() const {
  std::int64_t height = 0;
  for (const TKestHistData& entry : entries_) height += entry.Total;
  return height;
}

}  // namespace kest
