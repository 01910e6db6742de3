/*
 * Records which text-command pages were read in full. SetReadPending notes one mark with the box
 * that showed it. CommitRead, called by that box, stores the mark's (command, page) pair in the
 * item found by page file name, creating the item on first use. IsRead asks the same lookup.
 * Saving writes each item's pairs as two column lists, then the pending mark.
 */
#include "objects/history/read_list.h"

#include <memory>

#include "core/cp932.h"

namespace kest {

// A linear scan over the parallel lists. It relies on Commands and Pages having equal length.
bool TKestRead::Holds(std::int32_t command, std::int32_t page_index) const {
  for (std::size_t i = 0; i < Commands.size(); ++i)
    if (Commands[i] == command && Pages[i] == page_index) return true;
  return false;
}

bool TKestReadList::IsRead(const std::string& page_file, std::int32_t command, std::int32_t page_index) const {
  const TKestRead* item = items_.Find(page_file);
  // A page file with no item reads as unread.
  return item && item->Holds(command, page_index);
}

void TKestReadList::SetReadPending(const std::string& box_name, const std::string& page_file, std::int32_t page_index,
                                   std::int32_t command) {
  pending_ = {page_file, command, page_index, box_name};
}

void TKestReadList::CommitRead(const std::string& box_name) {
  if (pending_.page_file.empty() || !cp932::SameText(pending_.box_name, box_name)) return;
  TKestRead* item = items_.Find(pending_.page_file);
  // A new item is created only when the page file has none, so each page file has at most one
  // item.
  if (!item) item = &items_.Add(std::make_unique<TKestRead>(pending_.page_file));
  // The pending mark is not cleared here, so a later CommitRead from the same box returns at this
  // check again.
  if (item->Holds(pending_.command, pending_.page_index)) return;
  item->Commands.push_back(pending_.command);
  item->Pages.push_back(pending_.page_index);
  pending_.page_file.clear();
}

void TKestReadList::Clear() {
  items_.Clear();
  pending_.page_file.clear();
}

void TKestReadList::SaveToStream(ByteWriter& out) const {
  out.I32(static_cast<std::int32_t>(items_.Count()));
  for (const auto& item : items_) {
    out.LString(item->Name());
    out.I32(static_cast<std::int32_t>(item->Commands.size()));
    for (const std::int32_t command : item->Commands) out.I32(command);
    for (const std::int32_t page : item->Pages) out.I32(page);
  }
  out.LString(pending_.page_file);
  out.I32(pending_.command);
  out.I32(pending_.page_index);
  out.LString(pending_.box_name);
}

void TKestReadList::LoadFromStream(ByteReader& in, std::int32_t version) {
  items_.Clear();
  pending_ = {};
  // Saves older than version 100 carry nothing in this block, and the marks stay empty.
  if (version < kReadMarksVersion) return;
  // Per item at least its name's length and its pair count.
  const std::size_t count = in.Count(in.I32(), 8, "read mark pages");
  for (std::size_t i = 0; i < count; ++i) {
    auto item = std::make_unique<TKestRead>(in.LString());
    // Eight bytes at least per pair: a command index and a page index.
    const std::size_t pairs = in.Count(in.I32(), 8, "read mark pairs");
    item->Commands.resize(pairs);
    item->Pages.resize(pairs);
    for (std::int32_t& command : item->Commands) command = in.I32();
    for (std::int32_t& page : item->Pages) page = in.I32();
    items_.Add(std::move(item));
  }
  // Read into a local first, so a failing read leaves the pending mark empty rather than half
  // filled.
  ReadMark pending;
  pending.page_file = in.LString();
  pending.command = in.I32();
  pending.page_index = in.I32();
  pending.box_name = in.LString();
  pending_ = std::move(pending);
}

}  // namespace kest
