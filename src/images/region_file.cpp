/*
 * Reads and writes region files. Each region is built through the NamedRegion factories, which
 * keep the stored kind byte beside the TRegion. WriteRegionFile uses that byte to choose between
 * writing corners, for kinds 0 and 1, and writing the point list for any other kind.
 */
#include "images/region_file.h"

#include "core/byte_writer.h"
#include "core/errors.h"

namespace kest {

NamedRegion NamedRegion::Rectangle(std::string name, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return {std::move(name), 0, TRegion::Rectangle(l, t, r, b)};
}

NamedRegion NamedRegion::Ellipse(std::string name, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return {std::move(name), 1, TRegion::Ellipse(l, t, r, b)};
}

NamedRegion NamedRegion::Polygon(std::string name, std::vector<RegionPoint> points, std::uint8_t kind) {
  // A polygon given kind 0 or 1 is stored as 2, because those bytes would be read back as a
  // rectangle or an ellipse; any other kind is kept as given.
  return {std::move(name), kind <= 1 ? std::uint8_t{2} : kind, TRegion::Polygon(points)};
}

RegionFile ReadRegionFile(ByteSpan data, const std::string& source) {
  RegionFile file;
  ByteReader reader(data, source);
  try {
    // The smallest region is an empty name, a kind byte and a point count of 0.
    const std::size_t count = reader.Count(reader.I32(), 9, "region count");
    file.regions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = reader.LString();
      const std::uint8_t kind = reader.U8();
      if (kind <= 1) {
        const std::int32_t l = reader.I32(), t = reader.I32(), r = reader.I32(), b = reader.I32();
        file.regions.push_back(kind == 0 ? NamedRegion::Rectangle(std::move(name), l, t, r, b)
                                         : NamedRegion::Ellipse(std::move(name), l, t, r, b));
        continue;
      }
      // Each point is two int32s, 8 bytes, and that is the size given to Count before the list is
      // allocated.
      const std::size_t points = reader.Count(reader.I32(), 8, "point count");
      std::vector<RegionPoint> list(points);
      for (RegionPoint& p : list) p.x = reader.I32(), p.y = reader.I32();
      file.regions.push_back(NamedRegion::Polygon(std::move(name), std::move(list), kind));
    }
  } catch (const FormatError& error) {
    file.error = ErrorText(error);
  }
  return file;
}

Bytes WriteRegionFile(const std::vector<NamedRegion>& regions) {
  ByteWriter writer;
  writer.I32(static_cast<std::int32_t>(regions.size()));
  for (const NamedRegion& r : regions) {
    writer.LString(r.name);
    writer.U8(r.kind);
    if (r.kind <= 1) {
      // Rectangles and ellipses are written from their corners, the same four int32s the reader
      // passes to the factory.
      const Rect& c = r.region.Corners();
      writer.I32(c.left), writer.I32(c.top), writer.I32(c.right), writer.I32(c.bottom);
      continue;
    }
    writer.I32(static_cast<std::int32_t>(r.region.Points().size()));
    for (const RegionPoint& p : r.region.Points()) writer.I32(p.x), writer.I32(p.y);
  }
  return writer.Take();
}

}  // namespace kest
