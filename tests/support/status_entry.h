#pragma once
// Status data ("STATUSSAVEDATA") as players of older versions wrote it, from its blocks:
//   version 0     the status variables alone, with no header;
//   100           "Status100", the variables, the read marks;
//   101, 102      ... and the image cache flag;
//   103           ... and the status tables.

#include <string>

#include "core/byte_writer.h"

namespace kest::testing {

struct StatusBlocks {
  Bytes variables;   // the status variable block
  Bytes read_marks;  // the read-mark block
  bool image_cache = false;
  Bytes tables;      // the status part of the table block
};

inline Bytes StatusEntryAt(std::int32_t version, const StatusBlocks& blocks) {
  ByteWriter out;
  if (version > 0) out.Raw("Status" + std::to_string(version));
  out.Raw(blocks.variables);
  if (version >= 100) out.Raw(blocks.read_marks);
  if (version >= 101) out.U8(blocks.image_cache ? 1 : 0);
  if (version >= 103) out.Raw(blocks.tables);
  return out.Take();
}

}  // namespace kest::testing
