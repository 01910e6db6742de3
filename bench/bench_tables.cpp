// Tables and width conversion, each beside the least the same job takes:
//  - LoadTsv of 100,000 lines of 10 fields against splitting the same bytes into lines and cells
//    with memchr (the floor: any loader reads every byte and finds every separator);
//  - Select on a string key over 100,000 records against std::find_if over the same keys
//    extracted into strings (no record matches, so both look at every record);
//  - Sort by two keys (an integer, then a string) over 100,000 records against std::sort of the
//    same keys extracted into pairs;
//  - HanToZen, ZenToHan and EucToSjis over 10 MB, and glibc's iconv from EUC-JP to SHIFT_JIS over
//    the same EUC-JP text.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "params/dbs/db_table.h"
#include "params/text_lines.h"
#include "params/width/width_conversion.h"

namespace kest {
namespace {

constexpr int kRecords = 100000;
constexpr int kFields = 10;

// "id int", then five strings and four integers; every line's cells are short numbers and words.
std::string TsvText() {
  std::string text = "id int";
  for (int f = 1; f < kFields; ++f) text += f % 2 ? "\tname" + std::to_string(f) + " string 16" : "\tn" + std::to_string(f) + " int";
  text += "\r\n";
  for (int r = 0; r < kRecords; ++r) {
    text += std::to_string(r);
    for (int f = 1; f < kFields; ++f) text += f % 2 ? "\tword" + std::to_string((r * 7 + f) % 977) : "\t" + std::to_string(r * f % 10007);
    text += "\r\n";
  }
  return text;
}

void Tables_LoadTsv(benchmark::State& state) {
  const std::string text = TsvText();
  for (auto _ : state) {
    TDBTable table("t", TableKind::Game);
    const std::vector<std::string_view> lines = SplitLineViews(text);
    benchmark::DoNotOptimize(table.LoadTsv(lines));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Floor_MemchrSplit(benchmark::State& state) {
  const std::string text = TsvText();
  for (auto _ : state) {
    std::vector<std::string_view> cells;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!line_end) line_end = end;
      const char* cell = p;
      while (cell < line_end) {
        const char* tab = static_cast<const char*>(std::memchr(cell, '\t', static_cast<std::size_t>(line_end - cell)));
        if (!tab) tab = line_end;
        cells.emplace_back(cell, static_cast<std::size_t>(tab - cell));
        cell = tab + 1;
      }
      p = line_end + 1;
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

TDBTable& LoadedTable() {
  static TDBTable table("t", TableKind::Game);
  static const bool loaded = [] {
    const std::string text = TsvText();
    return table.LoadTsv(SplitLineViews(text));
  }();
  benchmark::DoNotOptimize(loaded);
  return table;
}

void Tables_SelectString(benchmark::State& state) {
  const TDBTable& table = LoadedTable();
  const DBKey key{1, std::string("no such word")};
  for (auto _ : state) benchmark::DoNotOptimize(table.Select({&key, 1}, SelectMode{}));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void Reference_FindIf(benchmark::State& state) {
  const TDBTable& table = LoadedTable();
  std::vector<std::string> keys;
  for (std::int32_t r = 0; r < table.RecordCount(); ++r) keys.push_back(*table.GetCell<std::string>(r, 1));
  const std::string wanted = "no such word";
  for (auto _ : state)
    benchmark::DoNotOptimize(std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return k == wanted; }));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void Tables_SortTwoKeys(benchmark::State& state) {
  TDBTable& source = LoadedTable();
  const SortKey keys[] = {{2, false}, {1, false}};
  for (auto _ : state) {
    state.PauseTiming();
    TDBTable table("copy", TableKind::Game);
    table.Fields().CopyLayout(source.Fields());
    for (std::int32_t r = 0; r < source.RecordCount(); ++r) table.AppendCopy(source.RecordAt(r));
    state.ResumeTiming();
    table.Sort(keys);
    benchmark::DoNotOptimize(table.RecordAt(0));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void Reference_StdSortExtracted(benchmark::State& state) {
  const TDBTable& table = LoadedTable();
  std::vector<std::pair<std::int32_t, std::string>> extracted;
  for (std::int32_t r = 0; r < table.RecordCount(); ++r)
    extracted.emplace_back(*table.GetCell<std::int32_t>(r, 2), *table.GetCell<std::string>(r, 1));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::pair<std::int32_t, std::string>> keys = extracted;
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- width conversion over 10 MB

constexpr std::size_t kTextBytes = 10 << 20;

std::string Repeat(std::string_view piece) {
  std::string text;
  text.reserve(kTextBytes + piece.size());
  while (text.size() < kTextBytes) text += piece;
  return text;
}

// Half-width ASCII and kana, the text HanToZen widens.
const std::string& HalfText() {
  static const std::string text = Repeat("Game Over 123 \xB6\xDE\xB0\xD1\xB5\xB0\xCA\xDE\xB0 ");
  return text;
}
// Full-width text with kanji, the text ZenToHan narrows.
const std::string& FullText() {
  static const std::string text = HanToZen(HalfText()) + "\x8A\xBF\x8E\x9A";
  return text;
}
// EUC-JP text: kanji, kana, ASCII.
const std::string& EucText() {
  static const std::string text = Repeat("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8 text \x8E\xB1\x8E\xB2 ");
  return text;
}

void Width_HanToZen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(HanToZen(HalfText()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * HalfText().size()));
}

void Width_ZenToHan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ZenToHan(FullText()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FullText().size()));
}

void Width_EucToSjis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EucToSjis(EucText()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * EucText().size()));
}

void Reference_IconvEucToSjis(benchmark::State& state) {
  iconv_t converter = iconv_open("SHIFT_JIS", "EUC-JP");
  const std::string& text = EucText();
  std::string out(text.size() * 2, '\0');
  for (auto _ : state) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in_at = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_at = out.data();
    std::size_t out_left = out.size();
    benchmark::DoNotOptimize(iconv(converter, &in_at, &in_left, &out_at, &out_left));
  }
  iconv_close(converter);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(Tables_LoadTsv)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_MemchrSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(Tables_SelectString)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference_FindIf)->Unit(benchmark::kMillisecond);
BENCHMARK(Tables_SortTwoKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference_StdSortExtracted)->Unit(benchmark::kMillisecond);
BENCHMARK(Width_HanToZen)->Unit(benchmark::kMillisecond);
BENCHMARK(Width_ZenToHan)->Unit(benchmark::kMillisecond);
BENCHMARK(Width_EucToSjis)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference_IconvEucToSjis)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
