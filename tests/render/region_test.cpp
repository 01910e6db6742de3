// Region geometry: the exact point tests on a table of shapes, the masks against the point tests,
// and the masks against cairo's non-antialiased winding fill on random shapes.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "render/region.h"

namespace kest {
namespace {

const std::vector<RegionPoint> kPentagram = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};

struct PointCase {
  const char* shape;
  TRegion region;
  std::int32_t x, y;
  bool inside;
};

TEST(Region, PointTable) {
  const std::vector<RegionPoint> two = {{0, 0}, {50, 50}};
  const std::vector<RegionPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const PointCase cases[] = {
      {"rectangle", TRegion::Rectangle(10, 10, 20, 20), 20, 20, true},
      {"rectangle", TRegion::Rectangle(10, 10, 20, 20), 10, 10, true},
      {"rectangle", TRegion::Rectangle(10, 10, 20, 20), 21, 20, false},
      {"rectangle", TRegion::Rectangle(10, 10, 20, 20), 9, 15, false},
      {"swapped rectangle", TRegion::Rectangle(20, 20, 10, 10), 20, 20, true},
      {"swapped rectangle", TRegion::Rectangle(20, 20, 10, 10), 21, 20, false},
      {"swapped rectangle", TRegion::Rectangle(20, 10, 10, 20), 10, 20, true},
      {"one-pixel rectangle", TRegion::Rectangle(5, 5, 5, 5), 5, 5, true},
      {"ellipse", TRegion::Ellipse(0, 0, 9, 9), 0, 4, true},
      {"ellipse", TRegion::Ellipse(0, 0, 9, 9), 1, 1, true},
      {"ellipse", TRegion::Ellipse(0, 0, 9, 9), 0, 0, false},
      {"ellipse", TRegion::Ellipse(0, 0, 9, 9), 9, 5, true},
      {"ellipse", TRegion::Ellipse(0, 0, 9, 9), 10, 5, false},
      {"swapped ellipse", TRegion::Ellipse(9, 9, 0, 0), 0, 4, true},
      {"swapped ellipse", TRegion::Ellipse(9, 9, 0, 0), 0, 0, false},
      {"one-pixel ellipse", TRegion::Ellipse(3, 3, 3, 3), 3, 3, true},
      {"pentagram", TRegion::Polygon(kPentagram), 50, 45, true},
      {"pentagram", TRegion::Polygon(kPentagram), 50, 5, true},
      {"pentagram", TRegion::Polygon(kPentagram), 50, 88, false},
      {"pentagram", TRegion::Polygon(kPentagram), 5, 80, false},
      {"square", TRegion::Polygon(square), 0, 0, true},
      {"square", TRegion::Polygon(square), 9, 9, true},
      {"square", TRegion::Polygon(square), 10, 5, false},
      {"square", TRegion::Polygon(square), -1, 5, false},
      {"two points", TRegion::Polygon(two), 25, 25, false},
      {"no points", TRegion::Polygon({}), 0, 0, false},
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(c.region.Contains(c.x, c.y), c.inside) << c.shape << " at " << c.x << "," << c.y;
  }
}

TEST(Region, WindingAndBounds) {
  const TRegion star = TRegion::Polygon(kPentagram);
  EXPECT_EQ(std::abs(star.Winding(50, 45)), 2);
  EXPECT_EQ(std::abs(star.Winding(50, 10)), 1);
  EXPECT_EQ(star.Winding(0, 0), 0);
  // Reversing the points turns the winding's sign, not what is inside.
  std::vector<RegionPoint> reversed(kPentagram.rbegin(), kPentagram.rend());
  EXPECT_EQ(TRegion::Polygon(reversed).Winding(50, 45), -star.Winding(50, 45));

  EXPECT_EQ(TRegion::Rectangle(20, 20, 10, 10).Bounds(), (Rect{10, 10, 21, 21}));
  EXPECT_EQ(TRegion::Ellipse(0, 0, 9, 9).Bounds(), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(star.Bounds(), (Rect{2, 0, 97, 90}));
  const std::vector<RegionPoint> two = {{0, 0}, {50, 50}};
  EXPECT_TRUE(TRegion::Polygon(two).IsEmpty());
  EXPECT_EQ(TRegion::Polygon(two).Points().size(), 2u);  // kept for writing back
  // Coordinates far outside any picture are clamped instead of overflowing.
  const TRegion huge = TRegion::Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(huge.Contains(0, 0));
  EXPECT_FALSE(huge.Contains(INT32_MAX - 1, 0));  // beyond the clamp
  const std::vector<RegionPoint> wide = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {0, INT32_MAX}};
  EXPECT_TRUE(TRegion::Polygon(wide).Contains(0, 0));
  EXPECT_TRUE(TRegion::Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX).Contains(0, 0));
}

// Every pixel of a mask agrees with Contains, with the mask's origin anywhere around the shape.
void ExpectMaskMatchesContains(const TRegion& region, std::int32_t w, std::int32_t h, RegionPoint origin) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 7);
  region.RasterizeMask({bits.data(), w, h}, origin);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t want = region.Contains(x + origin.x, y + origin.y) ? 255 : 0;
      ASSERT_EQ(bits[static_cast<std::size_t>(y * w + x)], want)
          << "pixel " << x + origin.x << "," << y + origin.y << " origin " << origin.x << "," << origin.y;
    }
  }
}

TEST(Region, MasksMatchThePointTests) {
  std::mt19937 random(4501);
  auto coord = [&](int range) { return static_cast<std::int32_t>(random() % (2 * range + 1)) - range; };
  for (int round = 0; round < 200; ++round) {
    const RegionPoint origin{coord(20), coord(20)};
    ExpectMaskMatchesContains(TRegion::Rectangle(coord(30), coord(30), coord(30), coord(30)), 37, 29, origin);
    ExpectMaskMatchesContains(TRegion::Ellipse(coord(30), coord(30), coord(30), coord(30)), 37, 29, origin);
    std::vector<RegionPoint> points(3 + random() % 9);
    for (RegionPoint& p : points) p = {coord(30), coord(30)};
    ExpectMaskMatchesContains(TRegion::Polygon(points), 37, 29, origin);
  }
  ExpectMaskMatchesContains(TRegion::Polygon(kPentagram), 100, 92, {0, 0});
}

// cairo's non-antialiased fill of the same shape, on an A8 surface: 255 or 0 per pixel.
class CairoMask {
 public:
  CairoMask(int w, int h) : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_tolerance(cr_, 0.001);
  }
  ~CairoMask() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoMask(const CairoMask&) = delete;
  CairoMask& operator=(const CairoMask&) = delete;

  cairo_t* context() { return cr_; }
  void Fill() {
    cairo_fill(cr_);
    cairo_surface_flush(surface_);
  }
  std::uint8_t At(int x, int y) const {
    return cairo_image_surface_get_data(surface_)[y * cairo_image_surface_get_stride(surface_) + x];
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Whether the centre of pixel (x, y) lies exactly on an edge of the polygon (doubled coordinates).
bool OnPolygonEdge(const std::vector<RegionPoint>& points, std::int32_t x, std::int32_t y) {
  const std::int64_t px = 2 * x + 1, py = 2 * y + 1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RegionPoint& a = points[i];
    const RegionPoint& b = points[(i + 1) % points.size()];
    const std::int64_t ax = 2 * a.x, ay = 2 * a.y, bx = 2 * b.x, by = 2 * b.y;
    if ((bx - ax) * (py - ay) - (px - ax) * (by - ay) != 0) continue;
    if (px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) && py <= std::max(ay, by)) {
      return true;
    }
  }
  return false;
}

// The convex hull of the points, counter-clockwise on screen (monotone chain).
std::vector<RegionPoint> ConvexHull(std::vector<RegionPoint> points) {
  std::sort(points.begin(), points.end(), [](RegionPoint a, RegionPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  const auto turn = [](RegionPoint o, RegionPoint a, RegionPoint b) {
    return std::int64_t{a.x - o.x} * (b.y - o.y) - std::int64_t{a.y - o.y} * (b.x - o.x);
  };
  std::vector<RegionPoint> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (const RegionPoint& p : points) {
      while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  return hull;
}

// cairo's non-antialiased scan converter samples pixel centres along convex outlines, but near a
// concave corner or a crossing of two edges it fills some centres that lie outside (up to 0.6 px
// into a notch); there the exact rule above decides, and the point tests hold it. So the random
// shapes compared here are convex, in both orientations.
TEST(Region, ConvexPolygonsFillAsCairo) {
  constexpr int kSize = 64;
  std::mt19937 random(4502);
  int compared = 0, on_edges = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<RegionPoint> cloud(3 + random() % 12);
    for (RegionPoint& p : cloud) {
      p = {static_cast<std::int32_t>(random() % (kSize + 8)) - 4, static_cast<std::int32_t>(random() % (kSize + 8)) - 4};
    }
    std::vector<RegionPoint> points = ConvexHull(cloud);
    if (points.size() < 3) continue;
    if (round % 2) std::reverse(points.begin(), points.end());
    const TRegion region = TRegion::Polygon(points);
    std::vector<std::uint8_t> ours(kSize * kSize);
    region.RasterizeMask({ours.data(), kSize, kSize}, {0, 0});
    CairoMask cairo(kSize, kSize);
    cairo_move_to(cairo.context(), points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cairo.context(), points[i].x, points[i].y);
    cairo_close_path(cairo.context());
    cairo.Fill();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (OnPolygonEdge(points, x, y)) {
          ++on_edges;
          continue;
        }
        ++compared;
        ASSERT_EQ(ours[static_cast<std::size_t>(y * kSize + x)], cairo.At(x, y)) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(on_edges, 0);  // the exclusion is exact, and it does occur
  EXPECT_GT(compared, 150 * kSize * kSize);
}

TEST(Region, EllipsesFillAsCairo) {
  constexpr int kSize = 96;
  std::mt19937 random(4503);
  int compared = 0;
  for (int round = 0; round < 150; ++round) {
    auto coord = [&] { return static_cast<std::int32_t>(random() % (kSize + 8)) - 4; };
    const std::int32_t l = coord(), t = coord(), r = coord(), b = coord();
    const TRegion region = TRegion::Ellipse(l, t, r, b);
    const Rect box = region.Bounds();
    std::vector<std::uint8_t> ours(kSize * kSize);
    region.RasterizeMask({ours.data(), kSize, kSize}, {0, 0});
    CairoMask cairo(kSize, kSize);
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double a = box.Width() / 2.0, bb = box.Height() / 2.0;
    cairo_save(cairo.context());
    cairo_translate(cairo.context(), cx, cy);
    cairo_scale(cairo.context(), a, bb);
    cairo_arc(cairo.context(), 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cairo.context());
    cairo.Fill();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // cairo flattens the curve into segments with vertices on a 1/256 grid, so centres within
        // a twentieth of a pixel of the curve may go either way; the exact curve decides ours.
        const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / bb;
        const double distance = std::fabs(std::sqrt(u * u + v * v) - 1.0) * std::min(a, bb);
        if (distance < 0.05) {
          continue;
        }
        ++compared;
        ASSERT_EQ(ours[static_cast<std::size_t>(y * kSize + x)], cairo.At(x, y))
            << "round " << round << " box " << l << "," << t << "," << r << "," << b << " pixel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(compared, 150 * kSize * kSize * 99 / 100);
}

}  // namespace
}  // namespace kest
