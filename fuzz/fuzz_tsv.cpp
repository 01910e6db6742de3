// Loads a table from arbitrary tab-separated text, as DBLoadTsvFile splits it into lines. The
// load may fail; then the table has no fields and no records. A crash, a hang or a huge
// allocation is a finding.

#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "params/dbs/db_table.h"
#include "params/text_lines.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  const std::string seeds[] = {
      "id int\ttitle string 20\tflag bool\r\n7\ta\\nb\tTRUE\n8\tx\\\\y\\\"z\n9\n",
      "name\tscore float\n\x82\xA0\t1.5\n\x83\t\t2\n",
      "s string 65535\tt string -5\n",
      "\t\n1\n",
  };
  std::vector<kest::Bytes> bytes;
  for (const std::string& seed : seeds) bytes.emplace_back(seed.begin(), seed.end());
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = kest::SplitLineViews(text);
  kest::TDBTable table("fuzz", kest::TableKind::Game);
  const bool loaded = table.LoadTsv(lines);
  if (!loaded && (table.Fields().Count() != 0 || table.RecordCount() != 0)) std::abort();
  // Every cell reads back in every type.
  for (std::int32_t r = 0; r < table.RecordCount() && r < 64; ++r)
    for (std::int32_t f = 0; f < table.Fields().Count() && f < 64; ++f) {
      if (!table.GetCell<std::string>(r, f) || !table.GetCell<std::int32_t>(r, f) || !table.GetCell<long double>(r, f))
        std::abort();
    }
  return 0;
}
