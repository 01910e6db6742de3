#pragma once
// TKestReadList: the read marks. Per page file one item holding the (command index, page index)
// pairs of the text-command pages that were completely shown, so that a message box can tell a
// script whether a page is read for the first time. Besides the items it keeps one pending mark,
// noted when a page is shown and entered when the box reports the page completely shown.

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/hash_collection.h"

namespace kest {

inline constexpr std::int32_t kReadMarksVersion = 100;  // before: the block holds nothing

class TKestRead : public THashCollectionItem {
 public:
  using THashCollectionItem::THashCollectionItem;

  // Parallel lists, one element per pair.
  std::vector<std::int32_t> Commands;
  std::vector<std::int32_t> Pages;

  bool Holds(std::int32_t command, std::int32_t page_index) const;
};

struct ReadMark {
  std::string page_file;  // empty: no mark pending
  std::int32_t command = 0;
  std::int32_t page_index = 0;
  std::string box_name;

  bool operator==(const ReadMark&) const = default;
};

class TKestReadList {
 public:
  bool IsRead(const std::string& page_file, std::int32_t command, std::int32_t page_index) const;
  void SetReadPending(const std::string& box_name, const std::string& page_file, std::int32_t page_index,
                      std::int32_t command);
  // Enters the pending mark when one is set and `box_name` (ignoring case) noted it. A pair
  // already marked is not stored again, and the pending mark then stays.
  void CommitRead(const std::string& box_name);
  // Removes every item and the pending mark.
  void Clear();

  const THashCollection<TKestRead>& Items() const { return items_; }
  const ReadMark& Pending() const { return pending_; }

  // Item count; per item: page file, pair count n, n command indexes, n page indexes; then the
  // pending page file, command index, page index and box name.
  void SaveToStream(ByteWriter& out) const;
  // Clears everything, then reads; a version below 100 reads nothing more. Raises FormatError,
  // naming the stream and the offset, on a count or length past the bytes left; the marks read
  // so far stay.
  void LoadFromStream(ByteReader& in, std::int32_t version);

 private:
  THashCollection<TKestRead> items_;
  ReadMark pending_;
};

}  // namespace kest
