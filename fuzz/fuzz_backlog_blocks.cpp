// Reads the input as the backlog block and then the read-mark block of a save: two bytes of save
// version, then the blocks. A short or oversized field may only raise the player's own format
// error; what loads saves and reads back to the same bytes, and selecting and entering pages on
// it stays within the lists.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "objects/history/new_history.h"
#include "objects/history/read_list.h"

namespace {

std::optional<std::vector<kest::PageSpan>> TwoPages(const std::string& file, std::int32_t, std::int32_t first,
                                                    std::int32_t, const std::string&, const kest::HistoryLayout&) {
  if (file.empty()) return std::nullopt;
  return std::vector<kest::PageSpan>{{26, first, first + 5}, {13, first + 6, first + 9}};
}

kest::Bytes Blocks(std::int32_t version, const kest::HistoryLayout& layout, std::int32_t history_max) {
  kest::TKestNewHistory history(TwoPages);
  history.HistoryMax = history_max;
  const kest::HistoryBox box{"Mes", 640, 120};
  history.SetPending(box, {"old.kpg", "", 0, 0, -1, 2}, {});
  history.CommitPending("Mes");
  for (std::int32_t i = 0; i < 3; ++i) {
    history.SetPending(box, {i == 2 ? "b.kpg" : "a.kpg", "extra", i, i * 10, -1, 4}, layout);
    history.CommitPending("Mes");
  }
  history.SetPending(box, {"c.kpg", "", 1, 0, 3, 9}, layout);
  kest::TKestReadList marks;
  marks.SetReadPending("Mes", "a.kpg", 0, 4);
  marks.CommitRead("Mes");
  marks.SetReadPending("Mes", "a.kpg", 1, 4);

  kest::ByteWriter out;
  out.U8(static_cast<std::uint8_t>(version & 0xFF));
  out.U8(static_cast<std::uint8_t>(version >> 8));
  history.SaveToStream(out, version);
  marks.SaveToStream(out);
  return out.Take();
}

template <typename Block>
void RoundTrip(const Block& block, std::int32_t version) {
  kest::ByteWriter first;
  block.SaveToStream(first);
  Block again;
  kest::ByteReader back(first.Data());
  again.LoadFromStream(back, version);
  kest::ByteWriter second;
  again.SaveToStream(second);
  if (first.Data() != second.Data() || back.Remaining() != 0) std::abort();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  const kest::HistoryLayout layout{26, 1, 2, 400, 100, 4};
  return {Blocks(124, layout, 0), Blocks(120, layout, 2), Blocks(112, {}, 0), Blocks(134, layout, 1),
          Blocks(99, {}, 0)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t version = data[0] | (data[1] << 8);
  kest::ByteReader in(kest::ByteSpan(data + 2, size - 2));
  kest::TKestNewHistory history(TwoPages);
  kest::TKestReadList marks;
  try {
    history.LoadFromStream(in, version);
    marks.LoadFromStream(in, version);
  } catch (const kest::FormatError&) {
  }
  RoundTrip(history, kest::kHistNewestVersion);
  RoundTrip(marks, kest::kReadMarksVersion);

  // A corrupt block can hold negative heights, so the total may be anything.
  const std::int32_t total = history.TotalSize();
  const std::int32_t below = total == INT32_MIN ? total : total - 1;
  for (const std::int32_t start : {-1, 0, total / 2, below, total}) {
    const kest::HistorySelection shown = history.Select(start, total / 3 + 1);
    std::size_t items = 0;
    for (std::size_t e = 0; e < history.Entries().Count(); ++e) items += history.Entries()[e].Count();
    if (shown.items.Count() > items || shown.sources.size() > history.OldEntries().size()) std::abort();
  }
  // Entering the pending page and one more on what was loaded.
  history.CommitPending(marks.Pending().box_name);
  history.SetPending({"Mes", 10, 10}, {"d.kpg", "", 0, 0, -1, 1}, history.Layout());
  history.CommitPending("Mes");
  if (history.HistoryMax > 0 && history.EntryCount() > static_cast<std::size_t>(history.HistoryMax)) std::abort();
  marks.CommitRead(marks.Pending().box_name);
  (void)marks.IsRead("a.kpg", 4, 0);
  return 0;
}
