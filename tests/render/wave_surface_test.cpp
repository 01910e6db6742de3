// The row-shifting proxy.

#include <gtest/gtest.h>

#include "render/dibx.h"
#include "render/wave_surface.h"
#include "surface_fixtures.h"

namespace kest {
namespace {

using testing::Pixels;

// The proxy covers target columns 1 to 4 and rows 1 to 3. Draw coordinates stay in target space,
// and each proxy row is moved right by its entry in row_offsets.
TEST(TDIBXWave, ShiftsEachBandOfRowsByItsOffset) {
  TDIBX target(6, 4, 8), src(2, 4, 8);
  target.Fill(0);
  src.Fill(9);
  TDIBXWave wave(target, 1, 1);
  wave.SetSize(4, 3, 8);
  wave.row_offsets = {0, 2, 2};
  // The 2-wide source drawn at x = 1 fills columns 1 and 2 in the unshifted row; rows with offset
  // 2 get columns 3 and 4, still inside the 6-wide target.
  wave.Draw(1, 0, src, src.Bounds(), Flip::None, Keyed::No);
  // Row 0 is outside the proxy; row 1 unshifted; rows 2 and 3 shifted right by 2.
  EXPECT_EQ(Pixels(target), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0,  //
                                                         0, 9, 9, 0, 0, 0,  //
                                                         0, 0, 0, 9, 9, 0,  //
                                                         0, 0, 0, 9, 9, 0}));
  EXPECT_FALSE(target.Clip().active);  // the target's clip is restored
}

TEST(TDIBXWave, ClipUnionsPassToTheTargetAndEmptyBandsDrawNothing) {
  TDIBX target(6, 4, 8);
  target.Fill(0);
  TDIBXWave wave(target, 1, 1);
  wave.SetSize(4, 3, 8);
  wave.row_offsets = {0, 50, 0};
  wave.AddClipRect({0, 0, 3, 3});
  // The proxy's area {1, 1, 5, 4} cut by {0, 0, 3, 3} gives {1, 1, 3, 3}, and the target's clip is
  // set to the same limit.
  EXPECT_EQ(wave.ClipLimit(), (Rect{1, 1, 3, 3}));
  EXPECT_EQ(target.ClipLimit(), (Rect{1, 1, 3, 3}));
  // Row 1 has offset 0 and fills columns 1 and 2. Row 3 starts at the clip's bottom, which is
  // exclusive, so it stays 0.
  wave.FillRect({0, 0, 6, 4}, 5);
  // Row 2 moves 50 columns right, past the target: its band is empty and draws nothing.
  EXPECT_EQ(Pixels(target), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0,  //
                                                         0, 5, 5, 0, 0, 0,  //
                                                         0, 0, 0, 0, 0, 0,  //
                                                         0, 0, 0, 0, 0, 0}));
  wave.ResetClip();
  EXPECT_FALSE(target.Clip().active);
}

// The unscaled draws move each row in one pass. They must give what a draw per row gives with the
// target's clip narrowed to that row and moved by its offset, for every operation, flip, clip and
// offset, rows pushed off either side included.
TEST(TDIBXWave, OnePassDrawsEqualADrawPerRow) {
  using Draw = void (*)(TCustomDIBX& to, std::int32_t x, std::int32_t y, TCustomDIBX& picture, TCustomDIBX& mask,
                        const Rect& src, Flip flip);
  const std::pair<const char*, Draw> draws[] = {
      {"copy", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX&, const Rect& r, Flip f) { to.Draw(x, y, p, r, f); }},
      {"keyed", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX&, const Rect& r, Flip f) {
         to.Draw(x, y, p, r, f, Keyed::Yes);
       }},
      {"alpha", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX&, const Rect& r, Flip f) {
         to.DrawAlpha(x, y, p, r, 100, f);
       }},
      {"add", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX&, const Rect& r, Flip f) { to.DrawAdd(x, y, p, r, 200, f); }},
      {"mask", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX& m, const Rect& r, Flip f) { to.DrawMask(x, y, p, r, m, f); }},
      {"mask alpha", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX& m, const Rect& r, Flip f) {
         to.DrawMaskAlpha(x, y, p, r, m, 90, f);
       }},
      {"mask add", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX& p, TCustomDIBX& m, const Rect& r, Flip f) {
         to.DrawMaskAdd(x, y, p, r, m, 300, f);
       }},
      {"colour mask", [](TCustomDIBX& to, auto x, auto y, TCustomDIBX&, TCustomDIBX& m, const Rect& r, Flip f) {
         to.DrawColorMask(x, y, m, r, 0x00336699, 180, f);
       }},
  };
  TDIBX picture(13, 9, 32), mask(13, 9, 8);
  testing::FillNoise(picture, 5);
  testing::FillNoise(mask, 6);
  // The key colour is taken from a pixel of the picture itself, so the keyed draw has pixels to
  // skip.
  picture.transparent_color = static_cast<std::int32_t>(picture.GetPixel(3, 3));
  // Offsets of 40 and -40 move a row fully past either side of the 30-wide target, and the others
  // move it only part way. Twelve entries give the proxy twelve rows.
  const std::vector<std::int32_t> offsets = {0, 3, -4, 40, -40, 7, 1, -1, 2, 5, -2, 0};
  // The proxy spans {2, 3, 22, 15}: the first limit covers all of it, and the second cuts it on
  // all four sides.
  const Rect limits[] = {{0, 0, 40, 30}, {6, 4, 14, 12}};
  for (const auto& [name, draw] : draws)
    for (const Flip flip : {Flip::None, Flip::Horizontal, Flip::Vertical, Flip::Both})
      for (const Rect& limit : limits) {
        TDIBX waved(30, 20, 32), reference(30, 20, 32);
        // Both targets start from the same noise, so only the drawn pixels can differ.
        testing::FillNoise(waved, 7);
        testing::FillNoise(reference, 7);
        waved.AddClipRect({1, 0, 27, 19});  // the target's own clip
        TDIBXWave wave(waved, 2, 3);
        wave.SetSize(20, static_cast<std::int32_t>(offsets.size()), 32);
        wave.row_offsets = offsets;
        wave.AddClipRect(limit);  // passed on to the target's clip too
        // Both limits are read before the draw so the per-row reference can rebuild each row's
        // clip from them.
        const Rect wave_limit = wave.ClipLimit(), target_limit = waved.ClipLimit();
        draw(wave, 4, 1, picture, mask, {1, 0, 12, 9}, flip);
        for (std::size_t row = 0; row < offsets.size(); ++row) {
          const std::int32_t y = 3 + static_cast<std::int32_t>(row), dx = offsets[row];
          // The clip is reset for every row so that only this row's band limits the reference
          // draw.
          reference.ResetClip();
          // The band is the wave limit's span moved by dx and cut to the target's limit; with dx =
          // 40 its left edge is at least 42, past the 30-wide target, so it comes out empty.
          const Rect band = Intersect({wave_limit.left + dx, y, wave_limit.right + dx, y + 1}, target_limit);
          // Rows above or below the wave limit get nothing in the proxy, so the reference skips
          // them too.
          if (band.IsEmpty() || y < wave_limit.top || y >= wave_limit.bottom) continue;
          reference.AddClipRect(band);
          // Drawing at x + dx with the same source rect repeats the row's shift.
          draw(reference, 4 + dx, 1, picture, mask, {1, 0, 12, 9}, flip);
        }
        ASSERT_EQ(Pixels(waved), Pixels(reference)) << name << ", flip " << static_cast<int>(flip) << ", limit "
                                                    << limit.left;
      }
}

}  // namespace
}  // namespace kest
