#include "render/region.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kest {
namespace {

__extension__ typedef __int128 Wide;

std::int32_t ClampCoord(std::int32_t v) { return std::clamp(v, -kRegionCoordLimit, kRegionCoordLimit); }

// The ceiling of n / d for d > 0.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return n / d + ((n % d != 0 && n > 0) ? 1 : 0); }

void FillRow(const MaskCanvas& mask, std::int32_t row, std::int64_t from, std::int64_t to, std::uint8_t value) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, mask.width);
  if (from < to) {
    std::memset(mask.bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(mask.width) + from, value,
                static_cast<std::size_t>(to - from));
  }
}

// The ellipse in doubled coordinates: centre (cx, cy), semi-axes a, b (all exact integers).
struct DoubledEllipse {
  std::int64_t cx, cy, a, b;

  bool HoldsOffset(std::int64_t dx, std::int64_t dy) const {
    const Wide a2 = static_cast<Wide>(a) * a, b2 = static_cast<Wide>(b) * b;
    return static_cast<Wide>(dx) * dx * b2 + static_cast<Wide>(dy) * dy * a2 <= a2 * b2;
  }
  bool Holds(std::int64_t x, std::int64_t y) const { return HoldsOffset(2 * x + 1 - cx, 2 * y + 1 - cy); }
};

DoubledEllipse EllipseOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return {std::int64_t{left} + right + 1, std::int64_t{top} + bottom + 1, std::int64_t{right} + 1 - left,
          std::int64_t{bottom} + 1 - top};
}

// One edge crossing a row: pixels left of `threshold` lie left of the crossing and are counted
// with `direction`.
struct Crossing {
  std::int64_t threshold;
  std::int32_t direction;
};

}  // namespace

TRegion TRegion::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  TRegion region;
  region.kind_ = RegionKind::Rectangle;
  region.corners_ = {left, top, right, bottom};
  left = ClampCoord(left), top = ClampCoord(top), right = ClampCoord(right), bottom = ClampCoord(bottom);
  region.left_ = std::min(left, right);
  region.right_ = std::max(left, right);
  region.top_ = std::min(top, bottom);
  region.bottom_ = std::max(top, bottom);
  region.bounds_ = {region.left_, region.top_, region.right_ + 1, region.bottom_ + 1};
  return region;
}

TRegion TRegion::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  TRegion region = Rectangle(left, top, right, bottom);
  region.kind_ = RegionKind::Ellipse;
  return region;
}

TRegion TRegion::Polygon(std::span<const RegionPoint> points) {
  TRegion region;
  region.kind_ = RegionKind::Polygon;
  region.points_.reserve(points.size());
  for (const RegionPoint& p : points) region.points_.push_back({ClampCoord(p.x), ClampCoord(p.y)});
  if (region.points_.size() >= 3) {
    std::int32_t min_x = region.points_[0].x, max_x = min_x, min_y = region.points_[0].y, max_y = min_y;
    for (const RegionPoint& p : region.points_) {
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    // A centre 2x + 1 lies strictly between the doubled extremes: min_x <= x < max_x.
    region.bounds_ = {min_x, min_y, max_x, max_y};
    const std::size_t n = region.points_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const RegionPoint& a = region.points_[i];
      const RegionPoint& b = region.points_[i + 1 == n ? 0 : i + 1];
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const RegionPoint& l = down ? a : b;
      const RegionPoint& h = down ? b : a;
      region.edges_.push_back({2 * std::int64_t{l.x}, 2 * std::int64_t{l.y}, 2 * std::int64_t{h.x}, 2 * std::int64_t{h.y}, down ? 1 : -1});
    }
    std::sort(region.edges_.begin(), region.edges_.end(), [](const Edge& a, const Edge& b) { return a.ly < b.ly; });
  }
  return region;
}

std::int32_t TRegion::Winding(std::int32_t x, std::int32_t y) const {
  if (kind_ != RegionKind::Polygon) return Contains(x, y) ? 1 : 0;
  const Rect& b = bounds_;
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
  const std::int64_t px = 2 * std::int64_t{x} + 1, py = 2 * std::int64_t{y} + 1;
  std::int32_t winding = 0;
  // py is odd and every vertex row even, so an edge's ends are never on the centre's row. An edge
  // from l down to h counts when the centre lies left of it: (hx - lx)(py - ly) > (px - lx)(hy - ly).
  for (const Edge& e : edges_) {
    if (e.ly > py) break;  // sorted by their upper ends
    if (e.hy < py) continue;
    if ((e.hx - e.lx) * (py - e.ly) > (px - e.lx) * (e.hy - e.ly)) winding += e.direction;
  }
  return winding;
}

bool TRegion::Contains(std::int32_t x, std::int32_t y) const {
  if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) return false;
  switch (kind_) {
    case RegionKind::Rectangle:
      return true;
    case RegionKind::Ellipse:
      return EllipseOf(left_, top_, right_, bottom_).Holds(x, y);
    case RegionKind::Polygon:
      return Winding(x, y) != 0;
  }
  return false;
}

void TRegion::RasterizeMask(const MaskCanvas& mask, RegionPoint origin) const {
  if (mask.width <= 0 || mask.height <= 0) return;
  std::memset(mask.bits, 0, static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
  if (IsEmpty()) return;
  switch (kind_) {
    case RegionKind::Rectangle: {
      const std::int64_t from = std::int64_t{left_} - origin.x, to = std::int64_t{right_} + 1 - origin.x;
      const std::int64_t first = std::max<std::int64_t>(std::int64_t{top_} - origin.y, 0);
      const std::int64_t last = std::min<std::int64_t>(std::int64_t{bottom_} + 1 - origin.y, mask.height);
      for (std::int64_t row = first; row < last; ++row) FillRow(mask, static_cast<std::int32_t>(row), from, to, 255);
      return;
    }
    case RegionKind::Ellipse:
      RasterizeEllipseRows(mask, origin);
      return;
    case RegionKind::Polygon:
      RasterizePolygonRows(mask, origin);
      return;
  }
}

void TRegion::RasterizeEllipseRows(const MaskCanvas& mask, RegionPoint origin) const {
  const DoubledEllipse e = EllipseOf(left_, top_, right_, bottom_);
  const std::int64_t first = std::max<std::int64_t>(std::int64_t{bounds_.top} - origin.y, 0);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{bounds_.bottom} - origin.y, mask.height);
  for (std::int64_t row = first; row < last; ++row) {
    const std::int64_t y = row + origin.y;
    const std::int64_t dy = 2 * y + 1 - e.cy;
    if (!e.HoldsOffset(0, dy) && !e.HoldsOffset(1, dy)) continue;  // the widest point of the row misses
    // Estimate the half-width in floating point, then settle both ends with the exact test.
    const double ratio = 1.0 - (static_cast<double>(dy) * static_cast<double>(dy)) /
                                   (static_cast<double>(e.b) * static_cast<double>(e.b));
    const double half = static_cast<double>(e.a) * std::sqrt(std::max(ratio, 0.0));
    std::int64_t lo = static_cast<std::int64_t>(std::ceil((static_cast<double>(e.cx) - half - 1.0) / 2.0));
    std::int64_t hi = static_cast<std::int64_t>(std::floor((static_cast<double>(e.cx) + half - 1.0) / 2.0));
    lo = std::clamp<std::int64_t>(lo, bounds_.left, bounds_.right - 1);
    hi = std::clamp<std::int64_t>(hi, bounds_.left, bounds_.right - 1);
    while (lo > bounds_.left && e.Holds(lo - 1, y)) --lo;
    while (lo <= hi && !e.Holds(lo, y)) ++lo;
    while (hi + 1 < bounds_.right && e.Holds(hi + 1, y)) ++hi;
    while (hi >= lo && !e.Holds(hi, y)) --hi;
    if (lo <= hi) FillRow(mask, static_cast<std::int32_t>(row), lo - origin.x, hi + 1 - origin.x, 255);
  }
}

void TRegion::RasterizePolygonRows(const MaskCanvas& mask, RegionPoint origin) const {
  const std::int64_t first = std::max<std::int64_t>(std::int64_t{bounds_.top} - origin.y, 0);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{bounds_.bottom} - origin.y, mask.height);
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  for (std::int64_t row = first; row < last; ++row) {
    const std::int64_t py = 2 * (row + origin.y) + 1;
    // The edges that span this centre row: take in those that start above it, drop those that
    // ended above it.
    while (next < edges_.size() && edges_[next].ly < py) active.push_back(&edges_[next++]);
    std::erase_if(active, [py](const Edge* e) { return e->hy < py; });
    crossings.clear();
    for (const Edge* e : active) {
      // Pixel x is left of the crossing when 2x + 1 < lx + (py - ly)(hx - lx) / d, that is
      // x < ceil(((py - ly)(hx - lx) - (1 - lx) d) / 2d).
      const std::int64_t d = e->hy - e->ly;
      const std::int64_t numerator = (py - e->ly) * (e->hx - e->lx) - (1 - e->lx) * d;
      crossings.push_back({CeilDiv(numerator, 2 * d), e->direction});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.threshold < b.threshold; });
    // Far left every crossing lies to the right and they sum to zero; passing a threshold drops it.
    std::int32_t winding = 0;
    std::int64_t span_start = 0;
    for (const Crossing& c : crossings) {
      if (winding != 0) FillRow(mask, static_cast<std::int32_t>(row), span_start - origin.x, c.threshold - origin.x, 255);
      winding -= c.direction;
      span_start = c.threshold;
    }
  }
}

}  // namespace kest
