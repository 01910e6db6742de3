#include "params/dbs/db_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/arith.h"
#include "core/cp932.h"
#include "core/extended.h"
#include "params/conversions.h"

namespace kest {

namespace {

// ---- the cell conversions
// A cell converts between the four types like a script value, except that a real becomes an
// integer by rounding (a half to the even neighbour, saturating at the ends of the range; NaN
// gives 0) and text that is not a number gives 0 or 0.0. The same rules serve reading a cell in
// another type and writing a value of another type into it.

std::int32_t RealToInt(long double value) { return SaturateToInt32(RoundHalfEven(value)); }

template <typename To, typename From>
To CellConvert(const From& value) {
  if constexpr (std::is_same_v<To, From>) {
    return value;
  } else if constexpr (std::is_same_v<To, std::int32_t>) {
    if constexpr (std::is_same_v<From, long double>) return RealToInt(value);
    else return ToInt(value);
  } else if constexpr (std::is_same_v<To, long double>) {
    return ToFloat(value);
  } else if constexpr (std::is_same_v<To, bool>) {
    return ToBool(value);
  } else {
    return ToStr(value);
  }
}

std::int32_t LoadInt(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
void StoreInt(std::uint8_t* p, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
long double LoadFloat(const std::uint8_t* p) {
  ExtendedBytes bytes;
  std::memcpy(bytes.data(), p, bytes.size());
  return ExtendedFromBytes(bytes);
}
void StoreFloat(std::uint8_t* p, long double value) {
  const ExtendedBytes bytes = ExtendedToBytes(value);
  std::memcpy(p, bytes.data(), bytes.size());
}
// The bytes up to the terminating zero (a cell read from a damaged save may lack one: then all).
std::string_view LoadText(const std::uint8_t* p, std::int32_t size) {
  const auto* text = reinterpret_cast<const char*>(p);
  return {text, strnlen(text, static_cast<std::size_t>(size))};
}

// The cell of `field` at `p` read as T.
template <typename T>
T ReadCell(const TDBField& field, const std::uint8_t* p) {
  switch (field.FieldType) {
    case PT_INT: return CellConvert<T>(LoadInt(p));
    case PT_FLOAT: return CellConvert<T>(LoadFloat(p));
    case PT_BOOL: return CellConvert<T>(*p != 0);
    default: return CellConvert<T>(std::string(LoadText(p, field.Size)));
  }
}

template <typename T>
void WriteCell(const TDBField& field, std::uint8_t* p, const T& value) {
  switch (field.FieldType) {
    case PT_INT: StoreInt(p, CellConvert<std::int32_t>(value)); return;
    case PT_FLOAT: StoreFloat(p, CellConvert<long double>(value)); return;
    case PT_BOOL: *p = CellConvert<bool>(value) ? 1 : 0; return;
    default: {
      // At most Size - 1 bytes, cut byte-wise, then the zero; the bytes after it stay.
      const std::string text = CellConvert<std::string>(value);
      const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(field.Size - 1));
      std::memcpy(p, text.data(), kept);
      p[kept] = 0;
      return;
    }
  }
}

// ---- matching and ordering

// Whether `needle` occurs in `text` starting where a character starts.
bool ContainsChars(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = 0; i <= last; i += cp932::CharLength(text, i))
    if (text[i] == needle[0] && text.compare(i, needle.size(), needle) == 0) return true;
  return false;
}

// A key made ready for the scan: where its cells are, how they match, and what with.
struct PreparedKey {
  enum class Match : std::uint8_t { Int, Real, Flag, Text, TextIgnoringCase, Inside, InsideIgnoringCase };
  Match match;
  std::int32_t offset;
  std::int32_t size;
  std::int32_t number = 0;
  long double real = 0;
  bool flag = false;
  std::string text;  // in upper case for a partial match that ignores case
};

// A string cell equal to `text`: its first text.size() bytes, then its end (a zero, or the end
// of the field in a cell a damaged save left without one). Text holding a zero never matches.
bool CellEquals(const std::uint8_t* p, std::int32_t size, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(size)) return false;
  if (!text.empty() && p[0] != static_cast<std::uint8_t>(text[0])) return false;  // most cells differ here
  if (std::memcmp(p, text.data(), text.size()) != 0) return false;
  return text.size() == static_cast<std::size_t>(size) || p[text.size()] == 0;
}

bool Matches(const PreparedKey& key, const std::uint8_t* record) {
  const std::uint8_t* p = record + key.offset;
  switch (key.match) {
    case PreparedKey::Match::Int: return LoadInt(p) == key.number;
    case PreparedKey::Match::Real: return LoadFloat(p) == key.real;
    case PreparedKey::Match::Flag: return (*p != 0) == key.flag;
    case PreparedKey::Match::Text: return CellEquals(p, key.size, key.text);
    case PreparedKey::Match::TextIgnoringCase: return cp932::SameText(LoadText(p, key.size), key.text);
    case PreparedKey::Match::Inside: {
      const std::string_view cell = LoadText(p, key.size);
      return !cell.empty() && ContainsChars(key.text, cell);
    }
    case PreparedKey::Match::InsideIgnoringCase: {
      const std::string_view cell = LoadText(p, key.size);
      return !cell.empty() && ContainsChars(key.text, cp932::UpperCase(cell));
    }
  }
  return false;
}

// Three-way comparisons of two cells of one field.
int CompareInts(std::int32_t a, std::int32_t b) { return (a > b) - (a < b); }
// A total order on reals: every NaN equal to every other and after every number.
int CompareReals(long double a, long double b) {
  const bool a_nan = std::isnan(a), b_nan = std::isnan(b);
  if (a_nan || b_nan) return a_nan - b_nan;
  return (a > b) - (a < b);
}
int CompareTexts(const std::uint8_t* a, const std::uint8_t* b, std::int32_t size) {
  for (std::int32_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

struct PreparedSortKey {
  ParamTypeCode type;
  std::int32_t offset;
  std::int32_t size;
  bool descending;
};

int CompareRecords(const std::uint8_t* a, const std::uint8_t* b, std::span<const PreparedSortKey> keys) {
  for (const PreparedSortKey& key : keys) {
    const std::uint8_t* pa = a + key.offset;
    const std::uint8_t* pb = b + key.offset;
    int order;
    switch (key.type) {
      case PT_INT: order = CompareInts(LoadInt(pa), LoadInt(pb)); break;
      case PT_FLOAT: order = CompareReals(LoadFloat(pa), LoadFloat(pb)); break;
      case PT_BOOL: order = (*pa != 0) - (*pb != 0); break;
      default: order = CompareTexts(pa, pb, key.size); break;
    }
    if (order != 0) return key.descending ? -order : order;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- records

std::uint8_t* TDBTable::RecordAt(std::int32_t record) {
  if (record < 0 || record >= count_) return nullptr;
  return data_.data() + static_cast<std::size_t>(record) * static_cast<std::size_t>(fields_.RecordSize());
}

const std::uint8_t* TDBTable::RecordAt(std::int32_t record) const {
  return const_cast<TDBTable*>(this)->RecordAt(record);
}

bool TDBTable::Append() {
  const std::int64_t size = fields_.RecordSize();
  if (count_ >= kMaxRecords || (count_ + std::int64_t{1}) * size > kMaxTableBytes) return false;
  data_.resize(static_cast<std::size_t>((count_ + std::int64_t{1}) * size), 0);
  rec_no_ = count_++;
  return true;
}

bool TDBTable::AppendCopy(const std::uint8_t* bytes) {
  if (!Append()) return false;
  if (fields_.RecordSize() > 0) std::memcpy(CurrentRecord(), bytes, static_cast<std::size_t>(fields_.RecordSize()));
  return true;
}

bool TDBTable::DeleteRecord() {
  if (rec_no_ < 0) return false;
  const auto size = static_cast<std::size_t>(fields_.RecordSize());
  const auto at = data_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rec_no_) * size);
  data_.erase(at, at + static_cast<std::ptrdiff_t>(size));
  --count_;
  if (rec_no_ >= count_) SetRecNo(count_ - 1);
  return true;
}

bool TDBTable::SetRecNo(std::int32_t n) {
  if (n >= count_) return false;
  rec_no_ = n < 0 ? -1 : n;
  return true;
}

bool TDBTable::First() { return count_ > 0 && SetRecNo(0); }
bool TDBTable::Last() { return count_ > 0 && SetRecNo(count_ - 1); }
bool TDBTable::Next() { return rec_no_ >= 0 && rec_no_ < count_ - 1 && SetRecNo(rec_no_ + 1); }
bool TDBTable::Prior() { return rec_no_ > 0 && SetRecNo(rec_no_ - 1); }

void TDBTable::Clear() {
  fields_.Clear();
  ClearRecords();
}

void TDBTable::ClearRecords() {
  data_.clear();
  data_.shrink_to_fit();
  count_ = 0;
  rec_no_ = -1;
}

bool TDBTable::FieldAdded(std::int32_t size) {
  const std::int64_t old_size = fields_.RecordSize();
  const std::int64_t new_size = old_size + size;
  if (new_size * count_ > kMaxTableBytes) return false;
  if (count_ == 0) return true;
  Bytes grown(static_cast<std::size_t>(new_size * count_), 0);
  for (std::int64_t r = 0; r < count_; ++r)
    std::memcpy(grown.data() + r * new_size, data_.data() + r * old_size, static_cast<std::size_t>(old_size));
  data_ = std::move(grown);
  return true;
}

// ---------------------------------------------------------------- cells

template <typename T>
std::optional<T> TDBTable::GetCell(std::int32_t record, std::int32_t field) const {
  const std::uint8_t* p = RecordAt(record);
  if (!p || !fields_.Contains(field)) return std::nullopt;
  return ReadCell<T>(fields_.At(field), p + fields_.FieldOffset(field));
}

template <typename T>
bool TDBTable::SetCell(std::int32_t record, std::int32_t field, const T& value) {
  std::uint8_t* p = RecordAt(record);
  if (!p || !fields_.Contains(field)) return false;
  WriteCell(fields_.At(field), p + fields_.FieldOffset(field), value);
  return true;
}

bool TDBTable::SetCellValue(std::int32_t record, std::int32_t field, const DBValue& value) {
  return std::visit([&](const auto& v) { return SetCell(record, field, v); }, value);
}

template std::optional<std::int32_t> TDBTable::GetCell(std::int32_t, std::int32_t) const;
template std::optional<long double> TDBTable::GetCell(std::int32_t, std::int32_t) const;
template std::optional<bool> TDBTable::GetCell(std::int32_t, std::int32_t) const;
template std::optional<std::string> TDBTable::GetCell(std::int32_t, std::int32_t) const;
template bool TDBTable::SetCell(std::int32_t, std::int32_t, const std::int32_t&);
template bool TDBTable::SetCell(std::int32_t, std::int32_t, const long double&);
template bool TDBTable::SetCell(std::int32_t, std::int32_t, const bool&);
template bool TDBTable::SetCell(std::int32_t, std::int32_t, const std::string&);

// ---------------------------------------------------------------- select and sort

std::vector<std::int32_t> TDBTable::Select(std::span<const DBKey> keys, SelectMode mode) const {
  std::vector<std::int32_t> selected;
  std::vector<PreparedKey> prepared;
  for (const DBKey& key : keys) {
    // A name that is no field ends the selection before any record gets through all the keys.
    if (!fields_.Contains(key.field)) return selected;
    const TDBField& field = fields_.At(key.field);
    using Match = PreparedKey::Match;
    PreparedKey ready{Match::Int, fields_.FieldOffset(key.field), field.Size};
    switch (field.FieldType) {
      case PT_INT: ready.number = std::get<std::int32_t>(key.value); break;
      case PT_FLOAT:
        ready.match = Match::Real;
        ready.real = std::get<long double>(key.value);
        break;
      case PT_BOOL:
        ready.match = Match::Flag;
        ready.flag = std::get<bool>(key.value);
        break;
      default:
        ready.text = std::get<std::string>(key.value);
        if (!mode.partial) {
          ready.match = mode.ignore_case ? Match::TextIgnoringCase : Match::Text;
          // A zero ends every cell's text: a key holding one matches nothing.
          if (!mode.ignore_case && ready.text.find('\0') != std::string::npos) return selected;
        } else {
          ready.match = mode.ignore_case ? Match::InsideIgnoringCase : Match::Inside;
          if (mode.ignore_case) ready.text = cp932::UpperCase(ready.text);
        }
        break;
    }
    prepared.push_back(std::move(ready));
  }
  const auto size = static_cast<std::size_t>(fields_.RecordSize());
  const std::uint8_t* record = data_.data();
  // One exact text key, the commonest search, has a loop of its own.
  if (prepared.size() == 1 && prepared.front().match == PreparedKey::Match::Text) {
    const PreparedKey& key = prepared.front();
    // Records are far apart: asking for the cells a few records ahead keeps the scan off the
    // memory's latency.
    constexpr std::int32_t kAhead = 24;
    const std::string_view text = key.text;
    const std::uint8_t* cell = record + key.offset;
    for (std::int32_t r = 0; r < count_; ++r, cell += size) {
      if (r + kAhead < count_) __builtin_prefetch(cell + kAhead * size);
      if (CellEquals(cell, key.size, text)) selected.push_back(r);
    }
    return selected;
  }
  for (std::int32_t r = 0; r < count_; ++r, record += size) {
    bool all = true;
    for (const PreparedKey& key : prepared)
      if (!Matches(key, record)) {
        all = false;
        break;
      }
    if (all) selected.push_back(r);
  }
  return selected;
}

void TDBTable::Sort(std::span<const SortKey> keys) {
  std::vector<PreparedSortKey> prepared;
  for (const SortKey& key : keys) {
    if (!fields_.Contains(key.field)) continue;
    const TDBField& field = fields_.At(key.field);
    prepared.push_back({field.FieldType, fields_.FieldOffset(key.field), field.Size, key.descending});
  }
  const auto size = static_cast<std::size_t>(fields_.RecordSize());
  if (prepared.empty() || count_ < 2 || size == 0) return;
  std::vector<const std::uint8_t*> order(static_cast<std::size_t>(count_));
  for (std::size_t r = 0; r < order.size(); ++r) order[r] = data_.data() + r * size;
  std::sort(order.begin(), order.end(), [&prepared](const std::uint8_t* a, const std::uint8_t* b) {
    return CompareRecords(a, b, prepared) < 0;
  });
  Bytes sorted(data_.size());
  for (std::size_t r = 0; r < order.size(); ++r) std::memcpy(sorted.data() + r * size, order[r], size);
  data_ = std::move(sorted);
}

}  // namespace kest
