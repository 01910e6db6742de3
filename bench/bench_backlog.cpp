// The backlog and the read marks, side by side in one run:
//   Backlog/Enter10000Pages   10,000 shown pages noted and entered into a new-style backlog, each
//                             laid out again at the history layout from its text command (the
//                             commands are parsed once per command, as consecutive pages share
//                             them; 100 commands of 100 one-row pages), and the backlog trimmed
//                             to no limit;
//   ReadMarks/Save200k and ReadMarks/Load200k
//                             the read-mark block of 200,000 marks (1,000 page files of 200 pages)
//                             written and read back, bytes per second;
//   Copy/ReadMarkBlock        a memcpy of the same number of bytes: the yardstick.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "objects/history/new_history.h"
#include "objects/history/read_list.h"
#include "objects/message/history_pages.h"
#include "objects/message/message_services.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"

namespace kest {
namespace {

constexpr std::int32_t kCommands = 100, kPagesPerCommand = 100;
constexpr std::int32_t kReadPages = 1000, kMarksPerPage = 200;

// A command's text: 100 rows of 20 characters, one row a page at the box's size.
std::string CommandText() {
  std::string text;
  for (std::int32_t row = 0; row < kPagesPerCommand; ++row) {
    if (row > 0) text += "<BR>";
    text += "今日は晴れ、明日も晴れるそうです。窓の外";
  }
  return cp932::FromUtf8(text);
}

void Backlog_Enter10000Pages(benchmark::State& state) {
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  const std::string text = CommandText();
  MessageServices services;
  services.glyphs = &glyphs;
  services.command_text = [&text](const std::string&, std::int32_t) -> std::optional<std::string> { return text; };
  const HistoryLayout layout{24, 0, 0, 640, 480, 4};
  // Each page of the box is one row: elements 21 * row .. 21 * row + 19 (the BR closes a row).
  std::int64_t entries = 0;
  for (auto _ : state) {
    THistoryPages pages(services);
    TKestNewHistory history([&pages](const std::string& file, std::int32_t command, std::int32_t first,
                                     std::int32_t last, const std::string& extra, const HistoryLayout& at) {
      return pages(file, command, first, last, extra, at);
    });
    history.SetParsedCommandReset([&pages] { pages.ForgetParsed(); });
    for (std::int32_t command = 0; command < kCommands; ++command)
      for (std::int32_t page = 0; page < kPagesPerCommand; ++page) {
        const std::int32_t first = 21 * page;
        history.SetPending({"mes", 640, 480}, {"scene.ksb", "", page, first, first + 20, command}, layout);
        history.CommitPending("mes");
      }
    entries = static_cast<std::int64_t>(history.EntryCount());
    benchmark::DoNotOptimize(history.TotalSize());
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetItemsProcessed(state.iterations() * kCommands * kPagesPerCommand);
}

TKestReadList MarkedList() {
  TKestReadList marks;
  for (std::int32_t page = 0; page < kReadPages; ++page) {
    const std::string file = "scene" + std::to_string(page) + ".ksb";
    for (std::int32_t index = 0; index < kMarksPerPage; ++index) {
      marks.SetReadPending("mes", file, index, index / 4);
      marks.CommitRead("mes");
    }
  }
  return marks;
}

Bytes SavedMarks(const TKestReadList& marks) {
  ByteWriter out;
  marks.SaveToStream(out);
  return out.Take();
}

void ReadMarks_Save200k(benchmark::State& state) {
  const TKestReadList marks = MarkedList();
  std::size_t size = 0;
  for (auto _ : state) {
    ByteWriter out;
    marks.SaveToStream(out);
    size = out.Size();
    benchmark::DoNotOptimize(out.Data().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ReadMarks_Load200k(benchmark::State& state) {
  const Bytes saved = SavedMarks(MarkedList());
  TKestReadList marks;
  for (auto _ : state) {
    ByteReader in(saved, "read marks");
    marks.LoadFromStream(in, kReadMarksVersion);
    benchmark::DoNotOptimize(&marks);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * saved.size()));
}

void Copy_ReadMarkBlock(benchmark::State& state) {
  const Bytes saved = SavedMarks(MarkedList());
  Bytes copy(saved.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), saved.data(), saved.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * saved.size()));
}

BENCHMARK(Backlog_Enter10000Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMarks_Save200k)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMarks_Load200k)->Unit(benchmark::kMillisecond);
BENCHMARK(Copy_ReadMarkBlock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
