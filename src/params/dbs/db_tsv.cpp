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

#include <cstring>

#include "core/cp932.h"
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

// Calls `cell` for each cell of the line: the text between tabs that start a character.
template <typename Cell>
void SplitCells(std::string_view line, Cell cell) {
  const char* data = line.data();
  const std::size_t size = line.size();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < size) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == '\t') {
      cell(line.substr(start, i - start));
      start = ++i;
    } else {
      i += cp932::IsLeadByte(byte) && i + 1 < size ? 2 : 1;
    }
  }
  if (start < size) cell(line.substr(start));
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
  const std::int32_t field_count = fields_.Count();
  std::string buffer;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Append();
    std::int32_t index = 0;
    SplitCells(ResolveEscapes(lines[i], buffer), [&](std::string_view cell) {
      if (index < field_count) SetCell<std::string>(rec_no_, index, std::string(cell));
      ++index;
    });
  }
  return true;
}

}  // namespace kest
