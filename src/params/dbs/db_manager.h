#pragma once
// TDBManager: the player's tables, in creation order, and the active one that most table
// functions work on. Table names are unique without regard to the case of ASCII letters.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "params/dbs/db_table.h"
#include "params/dbs/table_saves.h"

namespace kest {

class TCustomParam;

// A cell found by FindCell.
struct CellAddress {
  TDBTable* table = nullptr;
  std::int32_t record = -1;
  std::int32_t field = -1;
};

// The keys of a selection from two script values read element by element: key i is the field
// named by element i of `names` and element i of `values` read in that field's type (the script
// value conversions), for i below the smaller of the two counts. A name that is no field gives a
// key with field -1.
std::vector<DBKey> MakeKeys(const TDBFieldList& fields, const TCustomParam& names, const TCustomParam& values);

class TDBManager final : public TTableSaves {
 public:
  // Appends an empty table and makes it active; -1, changing nothing, when the name is empty or
  // taken.
  std::int32_t CreateTable(const std::string& name, TableKind kind);
  // Frees the named table; the active table stays active (none when it was the one freed).
  bool DeleteTable(std::string_view name);
  std::int32_t IndexOfTable(std::string_view name) const;
  TDBTable* Find(std::string_view name);
  TDBTable* Active() { return active_ >= 0 ? tables_[static_cast<std::size_t>(active_)].get() : nullptr; }
  std::int32_t ActiveIndex() const { return active_; }
  bool SetActive(std::string_view name);
  std::int32_t Count() const { return static_cast<std::int32_t>(tables_.size()); }
  TDBTable& At(std::int32_t index) { return *tables_[static_cast<std::size_t>(index)]; }

  // The named table, the lowest record the keys select and the named field; none when any of
  // the three is missing.
  std::optional<CellAddress> FindCell(std::string_view table, const TCustomParam& names, const TCustomParam& values,
                                      SelectMode mode, std::string_view field);
  // Replaces the named table's fields and records by the active table's layout and copies of the
  // given records of it, in that order. False without an active table, without the named one,
  // or when the named table is the active one.
  bool CopyRecordsTo(std::string_view table, std::span<const std::int32_t> records);
  // Appends to the active table copies of the given records of the named table (the last
  // becomes current). False without an active table, without the named one, or when the layouts
  // differ. A table may take records from itself.
  bool InsertRecordsFrom(std::string_view table, std::span<const std::int32_t> records);
  // Frees every table, game and status; none is active.
  void Clear();

  // ---- TTableSaves
  void SaveToStream(ByteWriter& out, TablePart part) const override;
  void LoadFromStream(ByteReader& in, TablePart part) override;
  void DropGameTables() override;

 private:
  std::vector<std::unique_ptr<TDBTable>> tables_;
  std::int32_t active_ = -1;
};

}  // namespace kest
