#pragma once
// What game saves and the status data need of the tables: each writes and reads its own part of
// them as a table block, and a game reset drops the game tables.
//
// Table block (integers little-endian; a string is an int32 length and that many bytes):
//   int32 version (100); int32 n; n tables:
//     byte kind (0); string name; byte status flag (the part: 1 status, 0 game);
//     int32 field count, per field int32 size, string name, byte type (1 to 4);
//     int32 record count, each record its record-size raw bytes; int32 current record (-1 none)
//   game part only: string, the name of the active table ("" for none)

#include "core/byte_reader.h"

namespace kest {

class ByteWriter;

enum class TablePart : std::uint8_t { Game = 0, Status = 1 };

class TTableSaves {
 public:
  virtual ~TTableSaves() = default;
  // The tables of the part, in creation order.
  virtual void SaveToStream(ByteWriter& out, TablePart part) const = 0;
  // Replaces the tables of the part by the saved ones; the other part's tables stay. A game part
  // makes the table it names active (none when there is no such table); a status part makes the
  // last table it holds active. A damaged block raises FormatError naming the block and the
  // offset, and changes nothing.
  virtual void LoadFromStream(ByteReader& in, TablePart part) = 0;
  // A game reset: no table is active and every game table goes.
  virtual void DropGameTables() = 0;
};

}  // namespace kest
