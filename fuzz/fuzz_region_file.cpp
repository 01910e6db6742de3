// Feeds region files to the reader and the regions to the point tests and the mask rasteriser:
// nothing may throw, and whatever was read writes and reads back to the same regions, each mask
// pixel agreeing with Contains.

#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "images/region_file.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  using kest::NamedRegion;
  std::vector<NamedRegion> regions = {NamedRegion::Rectangle("door", 10, 10, 20, 40), NamedRegion::Ellipse("window", 60, 5, 40, 20),
                                      NamedRegion::Polygon("lamp", {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}}),
                                      NamedRegion::Polygon("line", {{0, 0}, {3, 3}}, 7)};
  kest::Bytes truncated = kest::WriteRegionFile(regions);
  truncated.resize(truncated.size() - 6);
  return {kest::WriteRegionFile(regions), truncated, kest::WriteRegionFile({})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kest::RegionFile file = kest::ReadRegionFile(kest::ByteSpan(data, size), "fuzz.map");
  const kest::Bytes once = kest::WriteRegionFile(file.regions);
  const kest::RegionFile again = kest::ReadRegionFile(once, "fuzz.map");
  if (!again.error.empty() || kest::WriteRegionFile(again.regions) != once) std::abort();
  constexpr std::int32_t kSide = 24;
  std::vector<std::uint8_t> mask(kSide * kSide);
  for (const kest::NamedRegion& region : file.regions) {
    const kest::Rect bounds = region.region.Bounds();
    const kest::RegionPoint origin{bounds.left - 2, bounds.top - 2};
    region.region.RasterizeMask({mask.data(), kSide, kSide}, origin);
    for (std::int32_t y = 0; y < kSide; ++y)
      for (std::int32_t x = 0; x < kSide; ++x)
        if ((mask[static_cast<std::size_t>(y * kSide + x)] != 0) != region.region.Contains(x + origin.x, y + origin.y))
          std::abort();
  }
  return 0;
}
