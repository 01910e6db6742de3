#pragma once
// The layout of a table's records: its fields, in definition order. Each field takes a fixed run
// of bytes in every record: 4 for an integer (32-bit signed, little-endian), 10 for a real (the
// 80-bit extended form), 1 for a flag (0 or 1) and the declared length + 1 for a string (a
// zero-terminated byte string of at most the declared length). A field's offset is the sum of
// the sizes of the fields before it; RecordSize is the sum of all.
//
// Field names need not be unique; lookups ignore the case of ASCII letters and find the first.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/param_types.h"

namespace kest {

class TDBTable;

// Longest declared string length: a longer one (or a negative one) is refused.
inline constexpr std::int32_t kMaxFieldLength = 65535;
// Largest record: a field that would make records larger is refused.
inline constexpr std::int32_t kMaxRecordSize = 1 << 20;

struct TDBField {
  std::int32_t Size = 0;
  std::string Name;
  ParamTypeCode FieldType = PT_INT;

  // The length a string field was declared with (Size - 1); 0 for the other types.
  std::int32_t DeclaredLength() const { return FieldType == PT_STR ? Size - 1 : 0; }
  friend bool operator==(const TDBField&, const TDBField&) = default;
};

// The bytes a field of `type` takes for a declared string length; 0 when the type is outside 1 to
// 4 or the length outside 0 to kMaxFieldLength.
std::int32_t FieldSize(std::int32_t type, std::int32_t length);

class TDBFieldList {
 public:
  // The list of `table`, which grows its records when a field is added (none: a list alone).
  explicit TDBFieldList(TDBTable* table = nullptr) : table_(table) {}
  TDBFieldList(const TDBFieldList&) = delete;
  TDBFieldList& operator=(const TDBFieldList&) = delete;

  // Appends a field and answers its index; -1, changing nothing, for a type outside 1 to 4, a
  // string length outside 0 to kMaxFieldLength, records that would outgrow kMaxRecordSize, or a
  // table whose records could not grow. The table's records grow (zero-filled) first.
  std::int32_t AddField(std::string name, std::int32_t type, std::int32_t length);
  std::int32_t IndexOfField(std::string_view name) const;
  std::int32_t FieldOffset(std::int32_t index) const { return offsets_[static_cast<std::size_t>(index)]; }
  // Same count and, position by position, the same name (case included), type and size.
  bool SameLayout(const TDBFieldList& other) const { return fields_ == other.fields_; }
  // Clears the list and adds every field of `other` with its name, type and declared length.
  void CopyLayout(const TDBFieldList& other);
  // Removes every field, and the table's records with them.
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(fields_.size()); }
  const TDBField& At(std::int32_t index) const { return fields_[static_cast<std::size_t>(index)]; }
  bool Contains(std::int32_t index) const { return index >= 0 && index < Count(); }
  std::int32_t RecordSize() const { return record_size_; }

 private:
  friend class TDBTable;
  // Appends a field whose size is already known good (a table read from a save).
  void Append(TDBField field);

  TDBTable* table_;
  std::vector<TDBField> fields_;
  std::vector<std::int32_t> offsets_;
  std::int32_t record_size_ = 0;
};

}  // namespace kest
