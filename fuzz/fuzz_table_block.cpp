// Reads the input as the game part and as the status part of a table block, into a manager that
// already holds tables of both kinds. Any error must be a FormatError, and a failed load must
// leave the tables as they were; what loads must write again.

#include <cstdlib>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "params/dbs/db_manager.h"

namespace {

void Populate(kest::TDBManager& manager) {
  using namespace kest;
  for (const auto& [name, kind] : {std::pair{"game", TableKind::Game}, std::pair{"status", TableKind::Status}}) {
    manager.CreateTable(name, kind);
    TDBTable& table = *manager.Active();
    table.Fields().AddField("n", PT_INT, 0);
    table.Fields().AddField("r", PT_FLOAT, 0);
    table.Fields().AddField("b", PT_BOOL, 0);
    table.Fields().AddField("s", PT_STR, 7);
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.SetCell<std::int32_t>(i, 0, i * 7);
      table.SetCell<std::string>(i, 3, "text" + std::to_string(i));
    }
    table.SetRecNo(1);
  }
}

kest::Bytes Block(const kest::TDBManager& manager, kest::TablePart part) {
  kest::ByteWriter out;
  manager.SaveToStream(out, part);
  return out.Take();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  kest::TDBManager manager;
  Populate(manager);
  return {Block(manager, kest::TablePart::Game), Block(manager, kest::TablePart::Status), {}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const kest::TablePart part : {kest::TablePart::Game, kest::TablePart::Status}) {
    kest::TDBManager manager;
    Populate(manager);
    const kest::Bytes game = Block(manager, kest::TablePart::Game);
    const kest::Bytes status = Block(manager, kest::TablePart::Status);
    kest::ByteReader in(kest::ByteSpan(data, size), "fuzz");
    try {
      manager.LoadFromStream(in, part);
      Block(manager, part);
    } catch (const kest::FormatError&) {
      if (Block(manager, kest::TablePart::Game) != game || Block(manager, kest::TablePart::Status) != status)
        std::abort();
    }
  }
  return 0;
}
