// Tables from tab-separated text, as a title's data files give them:
//
//   id int<TAB>title string 20<TAB>flag bool     the header: one field per cell
//   7<TAB>a\nb<TAB>TRUE                          a record: one cell per field
//
// A header cell is the field's name, then after a blank its type ("int", "float", "bool", or
// anything else for a string) and after another blank a string's length (80 when it is not a
// number). In record lines \" and \\ stand for the character after the backslash and \n for a
// line break (CR LF); any other backslash is kept. Cells split at tabs that start a character;
// a tab at the very end of a line adds no cell. A line with fewer cells leaves the remaining
// fields zero, empty or false; cells beyond the last field are ignored.

#include <algorithm>
#include <cstring>

#include "core/cp932.h"
#include "core/extended.h"
#include "params/conversions.h"
#include "params/dbs/db_table.h"

namespace kest {

namespace {

constexpr std::int32_t kDefaultStringLength = 80;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

// Whether any byte of [from, to) is above 0x7F (only those can start a double-byte character).
bool HasHighByte(const char* from, const char* to) {
  for (; to - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    if (word & 0x8080808080808080ull) return true;
  }
  for (; from < to; ++from)
    if (static_cast<unsigned char>(*from) & 0x80) return true;
  return false;
}

// Calls `cell` for each cell of the line: the text between tabs that start a character. Tabs
// are found with memchr; the characters before one are walked only when a double-byte
// character could hide it.
template <typename Cell>
void SplitCells(std::string_view line, Cell cell) {
  const char* const end = line.data() + line.size();
  const char* start = line.data();  // the cell's first byte
  const char* at = start;           // a character boundary at or after `start`
  while (at < end) {
    const auto* tab = static_cast<const char*>(std::memchr(at, '\t', static_cast<std::size_t>(end - at)));
    if (!tab) break;
    if (HasHighByte(at, tab)) {
      const char* walk = at;
      while (walk < tab) walk += cp932::IsLeadByte(static_cast<unsigned char>(*walk)) && walk + 1 < end ? 2 : 1;
      if (walk != tab) {  // the tab is the second byte of a character
        at = walk;
        continue;
      }
    }
    cell(std::string_view(start, static_cast<std::size_t>(tab - start)));
    start = at = tab + 1;
  }
  if (start < end) cell(std::string_view(start, static_cast<std::size_t>(end - start)));
}

// The line with its escapes resolved (the backslash of a double-byte character's second byte
// is no escape).
std::string_view ResolveEscapes(std::string_view line, std::string& buffer) {
  if (std::memchr(line.data(), '\\', line.size()) == nullptr) return line;
  buffer.clear();
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (cp932::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
      buffer.append(line.substr(i, 2));
      i += 2;
    } else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
      buffer += line[i + 1];
      i += 2;
    } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
      buffer += "\r\n";
      i += 2;
    } else {
      buffer += c;
      ++i;
    }
  }
  return buffer;
}

struct HeaderCell {
  std::string name;
  std::int32_t type = PT_STR;
  std::int32_t length = kDefaultStringLength;
};

HeaderCell ReadHeaderCell(std::string_view cell) {
  HeaderCell field;
  const std::size_t blank = cell.find(' ');
  field.name = std::string(Trimmed(cell.substr(0, blank)));
  if (blank == std::string_view::npos) return field;
  const std::string_view rest = cell.substr(blank + 1);
  const std::size_t second = rest.find(' ');
  const std::string_view type = Trimmed(rest.substr(0, second));
  if (type == "int") {
    field.type = PT_INT;
  } else if (type == "float") {
    field.type = PT_FLOAT;
  } else if (type == "bool") {
    field.type = PT_BOOL;
  } else if (second != std::string_view::npos) {
    field.length = ParseIntText(Trimmed(rest.substr(second + 1))).value_or(kDefaultStringLength);
  }
  return field;
}

// Where a cell of a field lies in a record, and how its text is stored there.
struct FieldSlot {
  ParamTypeCode type;
  std::int32_t offset;
  std::int32_t size;
};

// Integer text as ParseIntText reads it; plain decimal digits, the usual cell, are read here at
// once (up to nine of them cannot leave the range).
std::int32_t CellInteger(std::string_view text) {
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
      if (digit > 9) break;
      value = value * 10 + static_cast<std::int32_t>(digit);
    }
    if (i == text.size()) return value;
  }
  return ParseIntText(text).value_or(0);
}

// A cell's text written into its field, by the cell conversions of text (the same as
// SetCell<std::string>, without making strings of the cells first).
void WriteText(const FieldSlot& field, std::uint8_t* record, std::string_view text) {
  std::uint8_t* p = record + field.offset;
  switch (field.type) {
    case PT_INT: {
      const auto bits = static_cast<std::uint32_t>(CellInteger(text));
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
      return;
    }
    case PT_FLOAT: {
      const ExtendedBytes bytes = ExtendedToBytes(ParseFloatText(text).value_or(0.0L));
      std::memcpy(p, bytes.data(), bytes.size());
      return;
    }
    case PT_BOOL: *p = text == "TRUE" ? 1 : 0; return;
    default: {
      const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(field.size - 1));
      std::memcpy(p, text.data(), kept);
      p[kept] = 0;
      return;
    }
  }
}

}  // namespace

bool TDBTable::LoadTsv(std::span<const std::string_view> lines) {
  Clear();
  if (lines.empty()) return false;
  // The header: a cell without a name, or a field the table cannot take (a length outside 0 to
  // 65,535, records too large), fails the whole load.
  bool header_ok = true;
  SplitCells(lines.front(), [&](std::string_view cell) {
    if (!header_ok) return;
    HeaderCell field = ReadHeaderCell(cell);
    header_ok = !field.name.empty() && fields_.AddField(std::move(field.name), field.type, field.length) >= 0;
  });
  if (!header_ok) {
    Clear();
    return false;
  }

  std::int64_t records = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) records += lines[i].empty() ? 0 : 1;
  if (records * fields_.RecordSize() > kMaxTableBytes || records > kMaxRecords) {
    Clear();
    return false;
  }
  data_.reserve(static_cast<std::size_t>(records * fields_.RecordSize()));
  std::vector<FieldSlot> slots;
  for (std::int32_t f = 0; f < fields_.Count(); ++f)
    slots.push_back({fields_.At(f).FieldType, fields_.FieldOffset(f), fields_.At(f).Size});
  std::string buffer;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Append();
    std::uint8_t* record = CurrentRecord();
    std::size_t index = 0;
    SplitCells(ResolveEscapes(lines[i], buffer), [&](std::string_view cell) {
      if (index < slots.size()) WriteText(slots[index], record, cell);
      ++index;
    });
  }
  return true;
}

}  // namespace kest
