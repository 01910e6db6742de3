#pragma once
// TDBTable: an in-memory record store with typed fields and one current record. Records are
// raw byte runs of the field list's RecordSize, kept one after another; a cell is read or
// written in any of the four script types through the cell conversions (db_table.cpp), which
// round reals to integers (a half to the even neighbour) where script values truncate.
//
//   TDBTable table("scores", TableKind::Game);
//   table.Fields().AddField("name", PT_STR, 20);
//   table.Fields().AddField("score", PT_INT, 0);
//   table.Append();                                    // current record: 0
//   table.SetCell<std::string>(0, 0, "Aoi");
//   table.SetField<std::int32_t>("score", 90);         // the current record
//   std::vector<std::int32_t> found = table.Select(keys, SelectMode{});

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/byte_reader.h"
#include "params/dbs/db_field.h"

namespace kest {

class ByteWriter;

// Game tables go into every game save and are dropped by a game reset; status tables are kept
// with the status data across games.
enum class TableKind : std::uint8_t { Game = 0, Status = 1 };

// The most record bytes, and the most records, one table holds; an append or a new field beyond
// them is refused.
inline constexpr std::int64_t kMaxTableBytes = std::int64_t{256} << 20;
inline constexpr std::int32_t kMaxRecords = 1 << 24;

// A value as a cell is read or written: one of the four script types.
using DBValue = std::variant<std::int32_t, long double, bool, std::string>;

// One key of a selection: a field of the table (-1 for a name that is none) and the value its
// cells must match, already read in the field's type.
struct DBKey {
  std::int32_t field = -1;
  DBValue value;
};

// How string cells match a key's text: exactly, ignoring the case of ASCII letters, or
// containment of the cell's text in the key's (the two together: containment after putting ASCII
// letters in upper case). Double-byte characters are always compared whole.
struct SelectMode {
  bool ignore_case = false;
  bool partial = false;
};

struct SortKey {
  std::int32_t field = 0;
  bool descending = false;
};

class TDBTable {
 public:
  TDBTable(std::string name, TableKind kind) : Name(std::move(name)), kind_(kind) {}
  TDBTable(const TDBTable&) = delete;
  TDBTable& operator=(const TDBTable&) = delete;

  std::string Name;
  TableKind Kind() const { return kind_; }
  bool IsStatusTable() const { return kind_ == TableKind::Status; }

  TDBFieldList& Fields() { return fields_; }
  const TDBFieldList& Fields() const { return fields_; }

  std::int32_t RecordCount() const { return count_; }
  std::int32_t RecNo() const { return rec_no_; }
  // The bytes of a record (RecordSize of them), or of the current one; none outside the records.
  std::uint8_t* RecordAt(std::int32_t record);
  const std::uint8_t* RecordAt(std::int32_t record) const;
  std::uint8_t* CurrentRecord() { return RecordAt(rec_no_); }

  // Adds a zero-filled record at the end and makes it current; false (nothing added) when the
  // table would outgrow kMaxTableBytes or kMaxRecords.
  bool Append();
  // Appends a record holding a copy of `bytes` (RecordSize of them) and makes it current.
  bool AppendCopy(const std::uint8_t* bytes);
  // Deletes the current record; the one after it becomes current, or the new last one when it
  // was the last (none when it was the only one). False without a current record.
  bool DeleteRecord();
  bool First();
  bool Last();
  bool Next();
  bool Prior();
  // n >= RecordCount: false, nothing changes; n < 0: no current record, true; else current, true.
  bool SetRecNo(std::int32_t n);

  // A cell in type T (std::int32_t, long double, bool or std::string); none outside the records
  // or fields.
  template <typename T> std::optional<T> GetCell(std::int32_t record, std::int32_t field) const;
  // Writes a cell from a value of type T; false outside the records or fields. A string field
  // keeps at most its declared length, cut byte-wise, and a terminating zero.
  template <typename T> bool SetCell(std::int32_t record, std::int32_t field, const T& value);
  // The same on the current record, the field found by name.
  template <typename T> std::optional<T> GetField(std::string_view name) const {
    return GetCell<T>(rec_no_, fields_.IndexOfField(name));
  }
  template <typename T> bool SetField(std::string_view name, const T& value) {
    return SetCell<T>(rec_no_, fields_.IndexOfField(name), value);
  }
  // A cell from a value of whichever type it holds.
  bool SetCellValue(std::int32_t record, std::int32_t field, const DBValue& value);

  // The numbers of the records, from 0 upwards, whose cells match every key (all records
  // without keys; none when a key names no field).
  std::vector<std::int32_t> Select(std::span<const DBKey> keys, SelectMode mode) const;
  // Orders the records by the keys in turn, the first deciding first: numbers by value (a NaN
  // after every number), flags false first, strings byte by byte; a descending key reverses.
  // Records whose keys all compare equal may change places. RecNo keeps its number.
  void Sort(std::span<const SortKey> keys);

  // Replaces fields and records by a tab-separated text (db_tsv.cpp): the first line names the
  // fields, each further non-empty line is a record. False when there are no lines or a header
  // cell is no field (the table is then left without fields and records).
  bool LoadTsv(std::span<const std::string_view> lines);

  // Removes every field and record; no current record.
  void Clear();
  // Removes every record and keeps the fields; no current record.
  void ClearRecords();

  // The table in a table block (db_stream.cpp).
  void SaveToStream(ByteWriter& out) const;
  // Reads a table written by SaveToStream into this empty table; FormatError names the block
  // and the offset of a fault.
  void LoadFromStream(ByteReader& in);

 private:
  friend class TDBFieldList;
  // Grows every record by `size` zero bytes at its end; false when the table would outgrow its
  // limits.
  bool FieldAdded(std::int32_t size);

  TDBFieldList fields_{this};
  TableKind kind_;
  Bytes data_;  // count_ records of RecordSize bytes, one after another
  std::int32_t count_ = 0;
  std::int32_t rec_no_ = -1;
};

}  // namespace kest
