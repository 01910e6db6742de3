#pragma once
// A small painter for the showcase's pictures: colour and coverage in floating point, shapes
// filled with 4 x 4 samples per pixel so their edges are smooth, and the result taken out as a
// picture and an 8-bit mask for the layered image writer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "images/zelk_fixture.h"

namespace kest::demo {

struct Colour {
  float r = 0, g = 0, b = 0;
};

// 0x00RRGGBB as a colour.
constexpr Colour Hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
          static_cast<float>(rgb & 0xFF)};
}

inline Colour Mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour along stops at positions 0..1 (ascending).
struct Stop {
  float at;
  Colour colour;
};
inline Colour Gradient(const std::vector<Stop>& stops, float t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at) return Mix(stops[i - 1].colour, stops[i].colour, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  return stops.back().colour;
}

// A repeatable stream of numbers in 0..1 for stars, blossoms and grass.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float Between(float low, float high) { return low + (high - low) * Next(); }

 private:
  std::uint32_t state_;
};

class Canvas {
 public:
  Canvas(std::int32_t width, std::int32_t height)
      : width_(width), height_(height), colour_(Size()), cover_(Size(), 0.0f) {}

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  // Every pixel from a function of its centre: paint(x, y) -> Colour, fully covering.
  template <typename Paint>
  void Fill(Paint paint) {
    for (std::int32_t y = 0; y < height_; ++y)
      for (std::int32_t x = 0; x < width_; ++x) {
        colour_[Index(x, y)] = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        cover_[Index(x, y)] = 1.0f;
      }
  }

  // A shape inside the box [left, right) x [top, bottom): inside(x, y) at 16 points per pixel
  // gives the coverage; the colour comes from colour(x, y) at the pixel's centre, laid over what
  // is there with `opacity`.
  template <typename Inside, typename Paint>
  void Shape(float left, float top, float right, float bottom, Inside inside, Paint colour, float opacity = 1.0f) {
    const std::int32_t x0 = std::max(0, static_cast<std::int32_t>(std::floor(left)));
    const std::int32_t y0 = std::max(0, static_cast<std::int32_t>(std::floor(top)));
    const std::int32_t x1 = std::min(width_, static_cast<std::int32_t>(std::ceil(right)));
    const std::int32_t y1 = std::min(height_, static_cast<std::int32_t>(std::ceil(bottom)));
    for (std::int32_t y = y0; y < y1; ++y)
      for (std::int32_t x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4, static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4)) ++hits;
        if (hits) Blend(x, y, colour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), opacity * static_cast<float>(hits) / 16);
      }
  }
  template <typename Inside>
  void Shape(float left, float top, float right, float bottom, Inside inside, Colour colour, float opacity = 1.0f) {
    Shape(left, top, right, bottom, inside, [colour](float, float) { return colour; }, opacity);
  }

  void Ellipse(float cx, float cy, float rx, float ry, Colour colour, float opacity = 1.0f) {
    Shape(cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) { return InEllipse(x, y, cx, cy, rx, ry); }, colour, opacity);
  }
  void Rect(float left, float top, float right, float bottom, Colour colour, float opacity = 1.0f) {
    Shape(left, top, right, bottom, [](float, float) { return true; }, colour, opacity);
  }
  void RoundRect(float left, float top, float right, float bottom, float radius, Colour colour, float opacity = 1.0f) {
    Shape(left, top, right, bottom, [=](float x, float y) { return InRoundRect(x, y, left, top, right, bottom, radius); },
          colour, opacity);
  }
  // A stroke of `width` from (x0, y0) to (x1, y1) with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, Colour colour, float opacity = 1.0f) {
    const float r = width / 2;
    Shape(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
          [=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) <= r; }, colour, opacity);
  }
  // A soft glow: opacity falling from `opacity` at the centre to 0 at `radius`.
  void Glow(float cx, float cy, float radius, Colour colour, float opacity) {
    const std::int32_t x0 = std::max(0, static_cast<std::int32_t>(cx - radius)), x1 = std::min(width_, static_cast<std::int32_t>(cx + radius) + 1);
    const std::int32_t y0 = std::max(0, static_cast<std::int32_t>(cy - radius)), y1 = std::min(height_, static_cast<std::int32_t>(cy + radius) + 1);
    for (std::int32_t y = y0; y < y1; ++y)
      for (std::int32_t x = x0; x < x1; ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) / radius;
        if (d < 1) Blend(x, y, colour, opacity * (1 - d) * (1 - d));
      }
  }

  // `over` with its coverage laid over this canvas at (x, y).
  void Paste(const Canvas& over, std::int32_t left, std::int32_t top) {
    for (std::int32_t y = 0; y < over.height_; ++y)
      for (std::int32_t x = 0; x < over.width_; ++x) {
        const std::size_t i = over.Index(x, y);
        if (over.cover_[i] > 0) Blend(left + x, top + y, over.colour_[i], over.cover_[i]);
      }
  }

  // Paints `colour` over what is there with `opacity`; the coverage grows as paint over paint.
  void Blend(std::int32_t x, std::int32_t y, Colour colour, float opacity) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || opacity <= 0) return;
    opacity = std::min(opacity, 1.0f);
    const std::size_t i = Index(x, y);
    const float before = cover_[i], after = opacity + before * (1 - opacity);
    // The colour is kept as it shows where covered, so edges over nothing keep their colour.
    colour_[i] = Mix(colour_[i], colour, before <= 0 ? 1.0f : opacity / after);
    cover_[i] = after;
  }

  // Lowers the coverage everywhere by `factor` (a translucent plate).
  void Fade(float factor) {
    for (float& c : cover_) c *= factor;
  }

  ZelkPicture Picture() const {
    return MakeZelkPicture(width_, height_, 24, [this](std::int32_t x, std::int32_t y) {
      const Colour& c = colour_[Index(x, y)];
      return (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b);
    });
  }
  ZelkPicture Mask() const {
    ZelkPicture mask = MakeZelkPicture(width_, height_, 8, [this](std::int32_t x, std::int32_t y) {
      return Byte(cover_[Index(x, y)] * 255);
    });
    mask.Palette().clear();
    return mask;
  }

  static bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
  }
  static bool InRoundRect(float x, float y, float left, float top, float right, float bottom, float radius) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const float cx = std::clamp(x, left + radius, right - radius), cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  }
  static float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0, length = dx * dx + dy * dy;
    const float t = length <= 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length, 0.0f, 1.0f);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
  }
  // Inside a polygon (even-odd rule) of points {x0, y0, x1, y1, ...}.
  static bool InPolygon(float x, float y, const std::vector<float>& points) {
    bool inside = false;
    const std::size_t n = points.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }
  void Polygon(const std::vector<float>& points, Colour colour, float opacity = 1.0f) {
    float left = points[0], right = points[0], top = points[1], bottom = points[1];
    for (std::size_t i = 0; i < points.size(); i += 2) {
      left = std::min(left, points[i]), right = std::max(right, points[i]);
      top = std::min(top, points[i + 1]), bottom = std::max(bottom, points[i + 1]);
    }
    Shape(left, top, right + 1, bottom + 1, [&points](float x, float y) { return InPolygon(x, y, points); }, colour, opacity);
  }

 private:
  std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  static std::uint32_t Byte(float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

  std::int32_t width_, height_;
  std::vector<Colour> colour_;
  std::vector<float> cover_;
};

}  // namespace kest::demo
