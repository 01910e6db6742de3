#pragma once
// TRegion: a rectangle, an ellipse or a polygon in integer picture coordinates, the shapes a
// selection image names as its choices. Pixel (x, y) belongs to a region when its centre does;
// every test is exact integer arithmetic on doubled coordinates, where the centre of pixel x is
// 2x + 1 and a corner of the pixel grid is an even number. A centre can then never share a row
// with a vertex, so no vertex or horizontal edge needs a tie rule, and two touching regions are
// decided by the same rule everywhere.
//
// - rectangle (left, top, right, bottom): inclusive on every side; swapped corners are put in order.
// - ellipse (left, top, right, bottom): the ellipse inscribed in the pixel box [left, right + 1) ×
//   [top, bottom + 1); a centre on the curve or inside it belongs (corners swapped as above).
// - polygon: the non-zero winding rule at the centre. An upward edge adds one when the centre lies
//   strictly left of it and a downward edge subtracts one when the centre lies strictly right of
//   it, so a centre exactly on an edge is not counted by that edge. Fewer than three points cover
//   nothing.
//
// Coordinates are clamped to ±kRegionCoordLimit when the region is made (far outside any picture),
// which keeps every product inside 64 bits (the ellipse's fourth powers use 128).

#include <cstdint>
#include <span>
#include <vector>

#include "render/geometry.h"
#include "render/wipes/mask_raster.h"

namespace kest {

inline constexpr std::int32_t kRegionCoordLimit = 1 << 28;

struct RegionPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const RegionPoint&, const RegionPoint&) = default;
};

enum class RegionKind : std::uint8_t { Rectangle = 0, Ellipse = 1, Polygon = 2 };

class TRegion {
 public:
  TRegion() = default;  // an empty polygon
  static TRegion Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  static TRegion Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  static TRegion Polygon(std::span<const RegionPoint> points);

  RegionKind Kind() const { return kind_; }
  // Rectangle and ellipse: the corners as given (before ordering), for writing the shape back.
  const Rect& Corners() const { return corners_; }
  const std::vector<RegionPoint>& Points() const { return points_; }

  bool Contains(std::int32_t x, std::int32_t y) const;
  // The non-zero-rule winding number of pixel (x, y)'s centre (polygons; 1 or 0 for the others).
  std::int32_t Winding(std::int32_t x, std::int32_t y) const;
  // The smallest half-open rectangle holding every pixel the region may contain; empty for an empty
  // region.
  Rect Bounds() const { return bounds_; }
  bool IsEmpty() const { return bounds_.IsEmpty(); }
  // Writes every pixel of `mask`: 255 where the region contains the pixel, 0 elsewhere. Mask pixel
  // (mx, my) is region pixel (mx + origin.x, my + origin.y).
  void RasterizeMask(const MaskCanvas& mask, RegionPoint origin) const;

 private:
  void RasterizeEllipseRows(const MaskCanvas& mask, RegionPoint origin) const;
  void RasterizePolygonRows(const MaskCanvas& mask, RegionPoint origin) const;

  RegionKind kind_ = RegionKind::Polygon;
  Rect corners_;
  // Rectangle and ellipse: inclusive, ordered, clamped.
  std::int32_t left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  std::vector<RegionPoint> points_;  // clamped
  // The polygon's edges in doubled coordinates, each from its upper end (l) to its lower end (h),
  // sorted by the upper end; `direction` is +1 for an edge drawn downward, -1 upward. Horizontal
  // edges are left out: no centre row meets them.
  struct Edge {
    std::int64_t lx, ly, hx, hy;
    std::int32_t direction;
  };
  std::vector<Edge> edges_;
  Rect bounds_;
};

}  // namespace kest
