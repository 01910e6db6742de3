#pragma once
// The backlog's records. Neither holds text: an item points into the compiled scenario (a page
// file, the index of a text-insertion command in it, and the lines of that command's text the
// item shows), and the text is laid out again from the compiled page when it is shown.
//
// Page file names are stored sparingly: an item stores its page file only when it differs
// (ignoring case) from the previous item's effective one, and an empty name means "the same as
// the nearest earlier non-empty one".

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace kest {

// Save versions that change the backlog's forms.
inline constexpr std::int32_t kHistLayoutVersion = 113;     // layout, new entries; before: old entries by column
inline constexpr std::int32_t kHistExtraTextVersion = 124;  // item extra texts and the pending extra text
inline constexpr std::int32_t kHistNewestVersion = 124;

// One item of a history record, as callers hand it in or get it out.
struct HistItem {
  std::string page_file;  // as stored: may be empty ("same as before")
  std::int32_t command = 0;
  std::int32_t first_line = 0;
  std::int32_t last_line = -1;  // -1: to the end
  std::int32_t height = 0;
  std::string extra_text;

  bool operator==(const HistItem&) const = default;
};

// TKestHistData: parallel lists, one element per item, and the sum of the item heights.
class TKestHistData {
 public:
  std::vector<std::string> PageFiles;
  std::vector<std::int32_t> Commands;
  std::vector<std::int32_t> FirstLines;
  std::vector<std::int32_t> LastLines;
  std::vector<std::int32_t> Heights;
  std::vector<std::string> ExtraTexts;
  std::int32_t Total = 0;

  void Clear();
  std::size_t Count() const { return PageFiles.size(); }

  // Appends an item; its page file is stored empty when it equals the effective page file of
  // the last item (`previous_effective` when the record is empty, for a record that continues
  // an earlier one). Total grows by the height (wrapping, as a 32-bit sum does).
  void Append(const HistItem& item, const std::string& previous_effective = {});
  // Appends an item with its page file exactly as given.
  void AppendStored(const HistItem& item);

  HistItem Item(std::size_t index) const;
  // The page file of item `index`, walking back to the nearest non-empty; empty when none.
  std::string EffectivePageFile(std::size_t index) const;
  // Writes the effective name into item 0 when it is empty and relied on `earlier`.
  void ResolveFirst(const std::string& earlier);

  // Item count; per item: page file, command, first line, last line, height, and from version
  // 124 the extra text; then the total.
  void SaveToStream(ByteWriter& out, std::int32_t version = kHistNewestVersion) const;
  // Replaces the content. Raises FormatError on a count past the bytes left or a short field.
  void LoadFromStream(ByteReader& in, std::int32_t version);

  bool operator==(const TKestHistData&) const = default;
};

// TKestHistDataList: the backlog's entries, each a record whose items fit the layout height.
class TKestHistDataList {
 public:
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  TKestHistData& operator[](std::size_t index) { return entries_[index]; }
  const TKestHistData& operator[](std::size_t index) const { return entries_[index]; }
  TKestHistData& Last() { return entries_.back(); }
  TKestHistData& Add() { return entries_.emplace_back(); }
  void Clear() { entries_.clear(); }

  // Drops the oldest entry; the next item that relied on its page file gets the name written in.
  void DeleteFirst();
  // The effective page file of the last item of all entries (empty when there is none).
  std::string LastEffectivePageFile() const;
  // The effective page file of item `item` of entry `entry`, walking back across entries.
  std::string EffectivePageFile(std::size_t entry, std::size_t item) const;
  // The sum of the entries' totals, the backlog height.
  std::int64_t Height() const;

  bool operator==(const TKestHistDataList&) const = default;

 private:
  std::vector<TKestHistData> entries_;
};

// THistoryOldData: an entry of the old-style backlog, one whole box page.
struct THistoryOldData {
  std::string page_file;  // empty: the same as the previous entry's
  std::int32_t command = 0;
  std::int32_t page_index = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const THistoryOldData&) const = default;
};

}  // namespace kest
