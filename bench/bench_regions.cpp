// Region geometry against cairo, side by side: Regions/Contains64gon (a point test on a 64-gon),
// and the masks of a 640 x 480 ellipse and 64-gon, /kest (TRegion::RasterizeMask) beside /cairo (a
// non-antialiased winding fill of the same outline on an A8 surface, cleared first as ours is).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "render/region.h"

namespace kest {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// A star-shaped 64-gon filling the mask: radii vary so the outline is concave in places.
std::vector<RegionPoint> Polygon64() {
  std::vector<RegionPoint> points;
  // The fixed seed makes every call return the same points, so the kest and cairo benchmarks fill
  // one outline.
  std::mt19937 random(64);
  for (int i = 0; i < 64; ++i) {
    // Each radius falls in [0.6, 0.999], so the points stay inside the mask: at most 320 + 318 ×
    // 0.999 ≈ 637 across and 240 + 238 × 0.999 ≈ 477 down.
    const double angle = 2 * std::numbers::pi * i / 64, radius = 0.6 + 0.4 * (random() % 1000) / 1000.0;
    points.push_back({static_cast<std::int32_t>(320 + 318 * radius * std::cos(angle)),
                      static_cast<std::int32_t>(240 + 238 * radius * std::sin(angle))});
  }
  return points;
}

void ContainsPolygon(benchmark::State& state) {
  const TRegion region = TRegion::Polygon(Polygon64());
  std::mt19937 random(7);
  std::vector<RegionPoint> probes(1024);
  // Probes spread over the whole mask, so some land inside the polygon and some outside.
  for (RegionPoint& p : probes) p = {static_cast<std::int32_t>(random() % kWidth), static_cast<std::int32_t>(random() % kHeight)};
  std::size_t i = 0;
  for (auto _ : state) {
    // Masking with 1023 cycles through the 1024 probes without a bounds check, because 1024 is a
    // power of two.
    const RegionPoint& p = probes[i++ & 1023];
    benchmark::DoNotOptimize(region.Contains(p.x, p.y));
  }
}
BENCHMARK(ContainsPolygon)->Name("Regions/Contains64gon");

void MaskKest(benchmark::State& state, const TRegion& region) {
  std::vector<std::uint8_t> bits(kWidth * kHeight);
  for (auto _ : state) {
    region.RasterizeMask({bits.data(), kWidth, kHeight}, {0, 0});
    benchmark::DoNotOptimize(bits.data());
  }
  // One byte per pixel: 640 × 480 = 307,200 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}

template <typename Outline>
void MaskCairo(benchmark::State& state, Outline outline) {
  // A8 keeps one byte per pixel, the same size as the kest mask.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (auto _ : state) {
    // Painting with CLEAR wipes the previous fill, so each iteration draws onto an empty surface;
    // OVER must be restored before the fill.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    outline(cr);
    cairo_fill(cr);
    // Flushing finishes pending drawing before the pixel data is read.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void EllipseKest(benchmark::State& state) { MaskKest(state, TRegion::Ellipse(0, 0, kWidth - 1, kHeight - 1)); }
void EllipseCairo(benchmark::State& state) {
  MaskCairo(state, [](cairo_t* cr) {
    // Save and restore keep the translate and scale from piling up across iterations; the arc path
    // stays in device space, a 640 × 480 ellipse.
    cairo_save(cr);
    cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_scale(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
  });
}
void PolygonKest(benchmark::State& state) { MaskKest(state, TRegion::Polygon(Polygon64())); }
void PolygonCairo(benchmark::State& state) {
  const std::vector<RegionPoint> points = Polygon64();
  MaskCairo(state, [&](cairo_t* cr) {
    // close_path joins the last point back to the first.
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
  });
}
BENCHMARK(EllipseKest)->Name("Regions/MaskEllipse/kest");
BENCHMARK(EllipseCairo)->Name("Regions/MaskEllipse/cairo");
BENCHMARK(PolygonKest)->Name("Regions/Mask64gon/kest");
BENCHMARK(PolygonCairo)->Name("Regions/Mask64gon/cairo");

}  // namespace
}  // namespace kest
