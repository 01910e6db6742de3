// Tables in game saves and the status data: the table block (table_saves.h gives its layout).
// A block is read whole into new tables before any table of the player changes, so a damaged
// block leaves the tables as they were.

#include "core/byte_writer.h"
#include "params/dbs/db_manager.h"

namespace kest {

namespace {

// Written at the head of every block. A block of this version or older is read; a newer one is
// refused.
constexpr std::int32_t kTableBlockVersion = 100;
constexpr std::uint8_t kTableKind = 0;  // the only kind of table there is

// The smallest a field (size, empty name, type) and a table (kind, empty name, flag, the three
// counts) take in a block: bounds the counts read.
constexpr std::size_t kMinFieldBytes = 4 + 4 + 1;
// These minimums go to in.Count as the least bytes each counted entry takes.
constexpr std::size_t kMinTableBytes = 1 + 4 + 1 + 4 + 4 + 4;

}  // namespace

// Writes the name, status flag and field count, then each field's size, name and type, then the
// record count, the raw record bytes and the current record. This is the order LoadFromStream
// reads back.
void TDBTable::SaveToStream(ByteWriter& out) const {
  out.LString(Name);
  out.U8(IsStatusTable() ? 1 : 0);
  out.I32(fields_.Count());
  for (std::int32_t i = 0; i < fields_.Count(); ++i) {
    const TDBField& field = fields_.At(i);
    out.I32(field.Size);
    out.LString(field.Name);
    out.U8(field.FieldType);
  }
  out.I32(count_);
  // data_ holds count_ records of RecordSize bytes each, written without framing.
  out.Raw(ByteSpan(data_.data(), data_.size()));
  out.I32(rec_no_);
}

// Fields go through Append rather than AddField, so no records are grown while the layout is read.
void TDBTable::LoadFromStream(ByteReader& in) {
  Name = in.LString();
  const std::uint8_t status = in.U8();
  if (status > 1) in.Fail("table block: status flag " + std::to_string(status) + " is neither 0 nor 1");
  kind_ = status ? TableKind::Status : TableKind::Game;
  const std::size_t field_count = in.Count(in.I32(), kMinFieldBytes, "table block: fields");
  for (std::size_t i = 0; i < field_count; ++i) {
    // Where the field starts, so a failure is reported there after the Seek.
    const std::size_t at = in.Position();
    TDBField field;
    field.Size = in.I32();
    field.Name = in.LString();
    const std::uint8_t type = in.U8();
    if (type < PT_INT || type > PT_STR) {
      in.Seek(at);
      in.Fail("table block: field type " + std::to_string(type) + " is outside 1 to 4");
    }
    field.FieldType = static_cast<ParamTypeCode>(type);
    // The size is checked by recomputing it from the type: a string of size 11 matches length 10,
    // while an integer of size 5 fails against 4. Size must be positive first, so Size - 1 cannot
    // overflow.
    if (field.Size <= 0 || field.Size != FieldSize(type, field.Size - 1)) {
      in.Seek(at);
      in.Fail("table block: field size " + std::to_string(field.Size) + " does not fit its type " +
              std::to_string(type));
    }
    if (field.Size > kMaxRecordSize - fields_.RecordSize()) {
      in.Seek(at);
      in.Fail("table block: records larger than " + std::to_string(kMaxRecordSize) + " bytes");
    }
    fields_.Append(std::move(field));
  }
  const std::size_t record_size = static_cast<std::size_t>(fields_.RecordSize());
  const std::int32_t records = in.I32();
  if (records < 0 || records > kMaxRecords)
    in.Fail("table block: record count " + std::to_string(records) + " is outside 0 to " + std::to_string(kMaxRecords));
  // With no fields there are no record bytes to read, yet the record count still stands.
  if (record_size > 0) {
    const std::size_t count = in.Count(records, record_size, "table block: records");
    const ByteSpan bytes = in.Take(count * record_size);
    data_.assign(bytes.begin(), bytes.end());
  }
  count_ = records;
  const std::int32_t rec_no = in.I32();
  // -1 means no current record; an empty table allows only -1.
  if (rec_no < -1 || rec_no >= count_)
    in.Fail("table block: current record " + std::to_string(rec_no) + " outside the " + std::to_string(count_) +
            " records");
  rec_no_ = rec_no;
}

void TDBManager::SaveToStream(ByteWriter& out, TablePart part) const {
  const TableKind kind = part == TablePart::Status ? TableKind::Status : TableKind::Game;
  std::int32_t n = 0;
  // Counted first because the count precedes the tables in the block.
  for (const auto& table : tables_) n += table->Kind() == kind ? 1 : 0;
  out.I32(kTableBlockVersion);
  out.I32(n);
  for (const auto& table : tables_) {
    if (table->Kind() != kind) continue;
    out.U8(kTableKind);
    table->SaveToStream(out);
  }
  // Only the game part ends with the active table's name, which is empty when none is active.
  if (part == TablePart::Game) out.LString(active_ >= 0 ? tables_[static_cast<std::size_t>(active_)]->Name : "");
}

void TDBManager::LoadFromStream(ByteReader& in, TablePart part) {
  const TableKind kind = part == TablePart::Status ? TableKind::Status : TableKind::Game;
  const std::int32_t version = in.I32();
  if (version > kTableBlockVersion)
    in.Fail("table block: version " + std::to_string(version) + " is newer than " + std::to_string(kTableBlockVersion));
  const std::size_t count = in.Count(in.I32(), kMinTableBytes, "table block: tables");
  std::vector<std::unique_ptr<TDBTable>> loaded;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = in.Position();
    const std::uint8_t table_kind = in.U8();
    if (table_kind != kTableKind) {
      in.Seek(at);
      in.Fail("table block: table kind " + std::to_string(table_kind) + " is unknown");
    }
    auto table = std::make_unique<TDBTable>(std::string(), kind);
    table->LoadFromStream(in);
    // The status flag read must match the part being loaded.
    if (table->Kind() != kind) {
      in.Seek(at);
      in.Fail(std::string("table block: a ") + (table->IsStatusTable() ? "status" : "game") + " table in the " +
              (kind == TableKind::Status ? "status" : "game") + " part");
    }
    loaded.push_back(std::move(table));
  }
  const std::string active_name = part == TablePart::Game ? in.LString() : std::string();

  // Everything read: the part's tables give way to the loaded ones.
  const std::string previous_active = active_ >= 0 ? Active()->Name : std::string();
  std::erase_if(tables_, [kind](const std::unique_ptr<TDBTable>& table) { return table->Kind() == kind; });
  // The index the last loaded table will have: with 2 tables kept and 3 loaded, it is 4.
  const std::int32_t last_loaded = loaded.empty() ? -1 : Count() + static_cast<std::int32_t>(loaded.size()) - 1;
  for (auto& table : loaded) tables_.push_back(std::move(table));
  if (part == TablePart::Game) {
    // A saved name that is empty or names no table leaves none active.
    active_ = active_name.empty() ? -1 : IndexOfTable(active_name);
  } else if (last_loaded >= 0) {
    // Loading status tables makes the last of them active.
    active_ = last_loaded;
  } else {
    // Nothing was loaded, so the previous active table stays active if it was not among those
    // erased.
    active_ = previous_active.empty() ? -1 : IndexOfTable(previous_active);
  }
}

}  // namespace kest
