// The scaled palette draw against its pixel-by-pixel reference, at every instruction-set level,
// depth, scale, clip and mirroring; and the unscaled palette draw against the scaled one at 1:1.

#include <gtest/gtest.h>

#include <random>

#include "render/dibx.h"
#include "render/palette_reference.h"
#include "surface_fixtures.h"

namespace kest {
namespace {

using testing::FillNoise;
using testing::Pixels;
using testing::SimdLevelScope;
using testing::SupportedLevels;

// An 8-bit surface of `w` x `h` indexes.
void FillIndexes(TDIBX& s, std::int32_t w, std::int32_t h, std::uint32_t seed) {
  s.SetSize(w, h, 8);
  std::mt19937 random(seed);
  // Many values at or below the transparent index, so that skipping shows.
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) s.SetPixel(x, y, random() % 3 == 0 ? random() % 17 : random() % 256);
  s.transparent_color = 16;
}

std::vector<std::uint32_t> Palette(std::uint32_t seed, int bits) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> palette(256);
  TDIBX probe(1, 1, bits);
  // Native colours of the depth: an 8-bit surface's are bytes.
  const std::uint32_t mask = bits == 8 ? 0xFFu : 0xFFFFFFFFu;
  for (auto& p : palette) p = static_cast<std::uint32_t>(probe.ColorToPixel(static_cast<std::int32_t>(random() & 0xFFFFFF))) & mask;
  return palette;
}

// Noise in the pixel format's own bits (a 15-bit pixel never has its top bit set).
void Background(TDIBX& surface, std::uint32_t seed) {
  FillNoise(surface, seed);
  if (surface.BitCount() != 15) return;
  for (std::int32_t y = 0; y < surface.Height(); ++y)
    for (std::int32_t x = 0; x < surface.Width(); ++x) surface.SetPixel(x, y, surface.GetPixel(x, y) & 0x7FFF);
}

TEST(StretchPalette8, EqualsTheReferenceForEveryScaleClipAndMirror) {
  std::mt19937 random(99);
  const auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1)); };
  for (const SimdLevel level : SupportedLevels()) {
    SimdLevelScope scope(level);
    for (const int bits : {32, 16, 15, 8}) {
      for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("bits " + std::to_string(bits) + " round " + std::to_string(round));
        TDIBX source;
        FillIndexes(source, pick(1, 40), pick(1, 30), static_cast<std::uint32_t>(round));
        const Rect src{pick(0, source.Width() - 1), pick(0, source.Height() - 1), 0, 0};
        const Rect s{src.left, src.top, pick(src.left + 1, source.Width()), pick(src.top + 1, source.Height())};
        const Rect dst{pick(-20, 40), pick(-20, 30), 0, 0};
        const Rect d{dst.left, dst.top, dst.left + pick(1, 90), dst.top + pick(1, 70)};
        const Flip flip = static_cast<Flip>(pick(0, 3));
        const int lvl = round % 5 == 0 ? pick(1, 254) : 255;
        const std::vector<std::uint32_t> palette = Palette(static_cast<std::uint32_t>(round), bits);
        TDIBX fast(64, 48, bits), reference(64, 48, bits);
        Background(fast, static_cast<std::uint32_t>(round) + 7);
        Background(reference, static_cast<std::uint32_t>(round) + 7);
        if (round % 3 == 0) {
          const Rect clip{pick(0, 30), pick(0, 20), pick(31, 64), pick(21, 48)};
          fast.SetClip({clip, true});
          reference.SetClip({clip, true});
        }
        fast.StretchPalette8(d, source, s, palette, lvl, flip);
        StretchPalette8Reference(reference, d, source, s, palette, lvl, flip);
        ASSERT_EQ(Pixels(fast), Pixels(reference));
      }
    }
  }
}

TEST(StretchPalette8, AtOneToOneEqualsTheUnscaledDrawAndSkipsTheLowIndexes) {
  for (const int bits : {32, 16}) {
    TDIBX source;
    FillIndexes(source, 23, 17, 5);
    const std::vector<std::uint32_t> palette = Palette(3, bits);
    for (const Flip flip : {Flip::None, Flip::Horizontal, Flip::Vertical, Flip::Both}) {
      TDIBX a(40, 30, bits), b(40, 30, bits);
      FillNoise(a, 1);
      FillNoise(b, 1);
      const Rect src{2, 3, 21, 15};
      a.DrawPalette8(-4, 9, palette, 200, source, src, flip);
      b.StretchPalette8({-4, 9, -4 + src.Width(), 9 + src.Height()}, source, src, palette, 200, flip);
      ASSERT_EQ(Pixels(a), Pixels(b)) << bits << " " << static_cast<int>(flip);
    }
    // Indexes up to the transparent one leave the destination as it was.
    TDIBX low(4, 4, 8);
    low.Fill(16);
    low.transparent_color = 16;
    TDIBX target(8, 8, bits), before(8, 8, bits);
    FillNoise(target, 2);
    FillNoise(before, 2);
    target.StretchPalette8({0, 0, 8, 8}, low, low.Bounds(), palette, 255);
    EXPECT_EQ(Pixels(target), Pixels(before));
  }
}

}  // namespace
}  // namespace kest
