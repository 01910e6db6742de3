/*
 * Keeps the player's tables as owned pointers in a vector, with the active table held as an index
 * into it. DeleteTable captures the active table's name first and looks it up again afterwards,
 * because erasing shifts later indices. Clear and DropGameTables leave none active. The
 * record-copying operations snapshot the source records before appending, because appending
 * resizes the target's storage and InsertRecordsFrom may read and write one table.
 */
#include "params/dbs/db_manager.h"

#include <algorithm>
#include <cstring>

#include "core/cp932.h"
#include "params/custom_param.h"

namespace kest {

std::vector<DBKey> MakeKeys(const TDBFieldList& fields, const TCustomParam& names, const TCustomParam& values) {
  const std::int32_t count = std::min(names.Count(), values.Count());
  std::vector<DBKey> keys;
  // max guards the reserve against a negative count.
  keys.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; i < count; ++i) {
    DBKey key;
    key.field = fields.IndexOfField(names.GetStrAt(i));
    // For a name that is no field, the value stays default; Select then selects nothing.
    if (fields.Contains(key.field)) {
      switch (fields.At(key.field).FieldType) {
        case PT_INT: key.value = values.GetIntAt(i); break;
        case PT_FLOAT: key.value = values.GetFloatAt(i); break;
        case PT_BOOL: key.value = values.GetBoolAt(i); break;
        // The string type reads the element as text.
        default: key.value = values.GetStrAt(i); break;
      }
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

std::int32_t TDBManager::CreateTable(const std::string& name, TableKind kind) {
  if (name.empty() || IndexOfTable(name) >= 0) return -1;
  tables_.push_back(std::make_unique<TDBTable>(name, kind));
  active_ = Count() - 1;
  return active_;
}

bool TDBManager::DeleteTable(std::string_view name) {
  const std::int32_t index = IndexOfTable(name);
  if (index < 0) return false;
  // With A, B and C and C active, deleting A leaves C at index 1, found again by name. Deleting
  // the active table itself leaves none active.
  const std::string active_name = active_ >= 0 && active_ != index ? Active()->Name : std::string();
  tables_.erase(tables_.begin() + index);
  active_ = active_name.empty() ? -1 : IndexOfTable(active_name);
  return true;
}

std::int32_t TDBManager::IndexOfTable(std::string_view name) const {
  for (std::size_t i = 0; i < tables_.size(); ++i)
    if (cp932::SameText(tables_[i]->Name, name)) return static_cast<std::int32_t>(i);
  return -1;
}

TDBTable* TDBManager::Find(std::string_view name) {
  const std::int32_t index = IndexOfTable(name);
  return index >= 0 ? tables_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool TDBManager::SetActive(std::string_view name) {
  const std::int32_t index = IndexOfTable(name);
  if (index < 0) return false;
  active_ = index;
  return true;
}

std::optional<CellAddress> TDBManager::FindCell(std::string_view table_name, const TCustomParam& names,
                                                const TCustomParam& values, SelectMode mode, std::string_view field) {
  TDBTable* table = Find(table_name);
  if (!table) return std::nullopt;
  const std::vector<DBKey> keys = MakeKeys(table->Fields(), names, values);
  const std::vector<std::int32_t> records = table->Select(keys, mode);
  const std::int32_t index = table->Fields().IndexOfField(field);
  // Select lists records in ascending order, so the front is the lowest.
  if (records.empty() || index < 0) return std::nullopt;
  return CellAddress{table, records.front(), index};
}

namespace {

// Copies of the given records of `source`, taken before anything is appended (the target may be
// the source itself, whose records move as it grows).
std::vector<Bytes> CopiesOf(TDBTable& source, std::span<const std::int32_t> records) {
  const auto size = static_cast<std::size_t>(source.Fields().RecordSize());
  std::vector<Bytes> copies;
  copies.reserve(records.size());
  for (std::int32_t record : records) {
    const std::uint8_t* bytes = source.RecordAt(record);
    // A record number out of range yields a zero-filled copy, so it appends a blank record.
    copies.emplace_back(size, 0);
    if (bytes && size) std::memcpy(copies.back().data(), bytes, size);
  }
  return copies;
}

}  // namespace

bool TDBManager::CopyRecordsTo(std::string_view table_name, std::span<const std::int32_t> records) {
  TDBTable* source = Active();
  TDBTable* target = Find(table_name);
  // The same table is refused, because clearing it would lose the records to copy.
  if (!source || !target || target == source) return false;
  target->Clear();
  target->Fields().CopyLayout(source->Fields());
  for (const Bytes& record : CopiesOf(*source, records))
    if (!target->AppendCopy(record.data())) return false;  // the table's size limit
  return true;
}

bool TDBManager::InsertRecordsFrom(std::string_view table_name, std::span<const std::int32_t> records) {
  TDBTable* target = Active();
  TDBTable* source = Find(table_name);
  // SameLayout also compares field names with their case.
  if (!target || !source || !target->Fields().SameLayout(source->Fields())) return false;
  for (const Bytes& record : CopiesOf(*source, records))
    if (!target->AppendCopy(record.data())) return false;
  return true;
}

void TDBManager::Clear() {
  active_ = -1;
  tables_.clear();
}

void TDBManager::DropGameTables() {
  active_ = -1;
  // Status tables survive; the active index is reset even when it named a status table.
  std::erase_if(tables_, [](const std::unique_ptr<TDBTable>& table) { return !table->IsStatusTable(); });
}

}  // namespace kest
