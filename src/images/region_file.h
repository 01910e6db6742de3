#pragma once
// Region files: the named choices of a selection image, with no signature (little-endian).
//
//   count (int32), then per region:
//     name (int32 length + bytes; a length of 0 or less is an empty name)
//     kind (byte): 0 rectangle, 1 ellipse, any other value a polygon
//     rectangle and ellipse: left, top, right, bottom (4 × int32, inclusive)
//     polygon: point count (int32), then x, y (2 × int32) per point
//
// The reader is bounded: a negative count, or a count or point count larger than the bytes left
// can hold, is a format error naming the file and the offset. The regions read before the error
// are kept, so a damaged tail loses only what it damaged.

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "render/region.h"

namespace kest {

struct NamedRegion {
  std::string name;        // CP932
  std::uint8_t kind = 0;   // the stored byte, kept so that a rewrite gives the same bytes
  TRegion region;

  static NamedRegion Rectangle(std::string name, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  static NamedRegion Ellipse(std::string name, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  static NamedRegion Polygon(std::string name, std::vector<RegionPoint> points, std::uint8_t kind = 2);
};

struct RegionFile {
  std::vector<NamedRegion> regions;
  std::string error;  // empty, or the format error (file, offset, what) that ended the reading
};

RegionFile ReadRegionFile(ByteSpan data, const std::string& source);
Bytes WriteRegionFile(const std::vector<NamedRegion>& regions);

}  // namespace kest
