/*
 * Maintains a table's record layout, keeping each field's offset and the record size in step with
 * the field vector. A change to the fields goes through the owning table first, so its records
 * keep that layout.
 */
#include "params/dbs/db_field.h"

#include "core/cp932.h"
#include "params/dbs/db_table.h"

namespace kest {

std::int32_t FieldSize(std::int32_t type, std::int32_t length) {
  switch (type) {
    case PT_INT: return 4;
    case PT_FLOAT: return 10;
    case PT_BOOL: return 1;
    // A length of 10 takes 11 bytes; -1 or 65536 gives 0, which AddField refuses.
    case PT_STR: return length >= 0 && length <= kMaxFieldLength ? length + 1 : 0;
    default: return 0;
  }
}

std::int32_t TDBFieldList::AddField(std::string name, std::int32_t type, std::int32_t length) {
  const std::int32_t size = FieldSize(type, length);
  // The subtraction cannot overflow, as record_size_ + size could.
  if (size == 0 || size > kMaxRecordSize - record_size_) return -1;
  // The table grows while RecordSize is still the old size, and a refusal leaves both unchanged.
  if (table_ && !table_->FieldAdded(size)) return -1;
  Append({size, std::move(name), static_cast<ParamTypeCode>(type)});
  return Count() - 1;
}

void TDBFieldList::Append(TDBField field) {
  offsets_.push_back(record_size_);
  record_size_ += field.Size;
  fields_.push_back(std::move(field));
}

std::int32_t TDBFieldList::IndexOfField(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (cp932::SameText(fields_[i].Name, name)) return static_cast<std::int32_t>(i);
  return -1;
}

void TDBFieldList::CopyLayout(const TDBFieldList& other) {
  if (&other == this) return;
  Clear();
  for (const TDBField& field : other.fields_) AddField(field.Name, field.FieldType, field.DeclaredLength());
}

void TDBFieldList::Clear() {
  if (table_) table_->ClearRecords();  // records of the old layout would not fit the new one
  fields_.clear();
  offsets_.clear();
  record_size_ = 0;
}

}  // namespace kest
