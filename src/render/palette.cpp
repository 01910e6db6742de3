// Palette draws: 4-bit and 8-bit indexed sources looked up in a table of native colours.

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <vector>

#include "render/palette_reference.h"
#include "render/row_engine.h"
#include "render/scaled_rows.h"
#include "render/surface.h"

namespace kest {

namespace {

// One looked-up colour combined with the destination under a combined value: 255 copies, 1-254
// blends (untouched when equal), above 255 adds with level & 255, skipping colour 0 and, on
// 16-bit destinations, pixels already at 0xFFFF.
void CombinePalettePixel(const PixelFormat& f, std::uint8_t* at, std::uint32_t colour, int combined) {
  // The destination is read first so the result can be compared with it, and a pixel the combine
  // leaves unchanged is never written back.
  const std::uint32_t d = f.Load(at);
  RowOp op;
  if (combined == 255) {
    op.kind = RowOpKind::Copy;
  } else if (combined < 255) {
    op.kind = RowOpKind::Blend;
    op.amount = combined;
  } else {
    if (colour == 0 || (f.bytes_per_pixel == 2 && d == 0xFFFF)) return;
    op.kind = RowOpKind::Add;
    // The level is capped at 511 and then wrapped to its low byte, so 300 gives 300 & 255 = 44 and
    // 600 gives 511 & 255 = 255.
    op.amount = std::min(combined, 511) & 255;
  }
  const std::uint32_t out = CombinePixel(f, d, colour, 0, op);
  // Skipping equal results also skips the store for blends that round back to the same pixel.
  if (out != d) f.Store(at, out);
}

std::uint32_t Lookup(std::span<const std::uint32_t> palette, std::uint32_t index) {
  // An index past the end of the palette reads as colour 0, which the add branch above then skips.
  return index < palette.size() ? palette[index] : 0;
}

}  // namespace

void TCustomDIBX::DrawPalette4(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> palette, int combined,
                               const PackedPixels& source, const Rect& src, Flip flip) {
  // A combined value of 0 or less draws nothing, and only 4-bit packed sources are accepted.
  if (combined <= 0 || source.bits_per_pixel != 4) return;
  // PlaceSource clips the destination against the clip limit and the source bounds, and it gives
  // the starting source pixel and per-column and per-row steps; no result means nothing is
  // visible.
  const auto p = PlaceSource(x, y, src, flip, ClipLimit(), source.Bounds());
  if (!p) return;
  SurfaceView view(*this);
  if (!view.Ok()) return;
  for (std::int32_t row = 0; row < p->dst.Height(); ++row) {
    for (std::int32_t col = 0; col < p->dst.Width(); ++col) {
      // The source is walked by step_x and step_y from the placed start, so the direction chosen
      // by the flip comes entirely from PlaceSource.
      const std::uint32_t index = source.At(p->src_x + col * p->step_x, p->src_y + row * p->step_y);
      // The index is compared as signed, so a negative transparent_index never matches and no
      // pixel is skipped.
      if (static_cast<std::int32_t>(index) == source.transparent_index) continue;
      CombinePalettePixel(view.Format(), view.At(p->dst.left + col, p->dst.top + row), Lookup(palette, index), combined);
    }
  }
}

void TCustomDIBX::StretchPalette4(const Rect& dst, const PackedPixels& source, const Rect& src,
                                  std::span<const std::uint32_t> palette, int combined, Flip flip) {
  if (combined <= 0 || source.bits_per_pixel != 4) return;
  const auto plan = PlanStretch(dst, src, flip, ClipLimit(), source.Bounds());
  if (!plan) return;
  SurfaceView view(*this);
  if (!view.Ok()) return;
  for (std::size_t r = 0; r < plan->rows.size(); ++r) {
    // A negative entry in the plan marks a destination row with no source row, and that row is
    // left untouched.
    if (plan->rows[r] < 0) continue;
    for (std::size_t c = 0; c < plan->columns.size(); ++c) {
      // columns[c] is the source column for destination column c, so the stretch and the flip both
      // live in the plan.
      const std::uint32_t index = source.At(plan->columns[c], plan->rows[r]);
      if (static_cast<std::int32_t>(index) == source.transparent_index) continue;
      CombinePalettePixel(view.Format(),
                          view.At(plan->dst.left + static_cast<std::int32_t>(c), plan->dst.top + static_cast<std::int32_t>(r)),
                          Lookup(palette, index), combined);
    }
  }
}

namespace {

// An additive palette draw skips the indexes not above the source's transparent colour. Adding
// colour 0 leaves every destination pixel as it was (d + 0, at every depth), so those indexes
// become colour 0 and whole rows go through the row kernels' add.
std::array<std::uint32_t, 256> AddPalette(std::span<const std::uint32_t> palette, std::int32_t skip_up_to) {
  // Indexes at or below skip_up_to become 0; for example, with skip_up_to 0 only index 0 is
  // dropped, and with -1 every index keeps its colour.
  std::array<std::uint32_t, 256> table{};
  for (std::int32_t i = 0; i < 256; ++i)
    table[static_cast<std::size_t>(i)] = i <= skip_up_to ? 0 : Lookup(palette, static_cast<std::uint32_t>(i));
  return table;
}

// On 32-bit destinations the add is min(255, d + (s x level >> 8)) per byte channel: with the
// colours scaled by the level once per draw, a row is looked up and added with saturating byte
// adds, four pixels at a time.
std::array<std::uint32_t, 256> ScaledPalette32(const PixelFormat& f, const std::array<std::uint32_t, 256>& table,
                                               int level) {
  std::array<std::uint32_t, 256> scaled{};
  // Levels above 255 act as 255 here, so the scaled channel never exceeds the original one.
  const auto amount = static_cast<std::uint32_t>(std::min(level, 255));
  for (std::size_t i = 0; i < 256; ++i)
    for (int c = 0; c < f.channel_count; ++c) {
      const int shift = f.channels[c].shift;
      const std::uint32_t value = (table[i] >> shift) & 0xFFu;
      // Each channel is scaled in place; for example, a channel value of 200 at level 128 gives
      // 200 * 128 >> 8 = 100. Bytes outside the format's channels stay 0, so the add leaves them
      // as they are.
      scaled[i] |= ((value * amount) >> 8) << shift;
    }
  return scaled;
}

template <typename IndexAt>
void AddLookedUpRow32(std::uint8_t* row, const std::array<std::uint32_t, 256>& scaled, int n, IndexAt index_at) {
  auto* d = reinterpret_cast<std::uint32_t*>(row);
  int c = 0;
  // _mm_set_epi32 takes its lanes highest first, so pixel c lands in the lowest lane, which
  // matches the pixels' order in memory.
  for (; c + 4 <= n; c += 4) {
    const __m128i s = _mm_set_epi32(static_cast<int>(scaled[index_at(c + 3)]), static_cast<int>(scaled[index_at(c + 2)]),
                                    static_cast<int>(scaled[index_at(c + 1)]), static_cast<int>(scaled[index_at(c)]));
    auto* p = reinterpret_cast<__m128i*>(d + c);
    // The loads and stores are unaligned, and the saturating byte add clamps every byte of the
    // four pixels at 255, the byte-wise min(255, d + s).
    _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), s));
  }
  // The last n % 4 pixels get the same per-byte saturating add one at a time.
  for (; c < n; ++c) {
    const std::uint32_t s = scaled[index_at(c)];
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= std::min<std::uint32_t>(255, ((d[c] >> shift) & 0xFF) + ((s >> shift) & 0xFF)) << shift;
    d[c] = out;
  }
}

RowOp PaletteAddOp(int level) {
  RowOp op;
  op.kind = RowOpKind::Add;
  // Unlike the 4-bit combine, which wraps levels above 255, the 8-bit draws and the reference cap
  // the level at 255.
  op.amount = std::min(level, 255);
  op.plain_add_on_bytes = true;
  return op;
}

}  // namespace

void TCustomDIBX::DrawPalette8(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> palette, int level,
                               TCustomDIBX& source, const Rect& src, Flip flip) {
  // A level of 0 or less draws nothing, and only 8-bit sources are taken.
  if (level <= 0 || source.BitCount() != 8) return;
  const auto p = PlaceSource(x, y, src, flip, ClipLimit(), source.Bounds());
  if (!p) return;
  SurfaceView d(*this), s(source);
  if (!d.Ok() || !s.Ok()) return;
  // The source's transparent_color is the skip threshold, so every index up to it adds colour 0
  // and changes nothing.
  const std::array<std::uint32_t, 256> table = AddPalette(palette, source.transparent_color);
  const RowOp op = PaletteAddOp(level);
  const auto n = static_cast<std::size_t>(p->dst.Width());
  // 32-bit destinations use the SSE row add with prescaled colours; the other depths gather
  // colours and go through ApplyRow.
  if (d.Format().bytes_per_pixel == 4) {
    const std::array<std::uint32_t, 256> scaled = ScaledPalette32(d.Format(), table, level);
    // The step is widened to a signed ptrdiff_t so that c * step can index backwards when the step
    // is negative.
    const std::ptrdiff_t step = p->step_x;
    for (std::int32_t row = 0; row < p->dst.Height(); ++row) {
      const std::uint8_t* indexes = s.At(p->src_x, p->src_y + row * p->step_y);
      AddLookedUpRow32(d.At(p->dst.left, p->dst.top + row), scaled, static_cast<int>(n),
                       [indexes, step](int c) { return indexes[c * step]; });
    }
    return;
  }
  // Both buffers are allocated once and reused for every row; scratch is handed to ApplyRow.
  std::vector<std::uint32_t> colours(n), scratch;
  for (std::int32_t row = 0; row < p->dst.Height(); ++row) {
    const std::uint8_t* indexes = s.At(p->src_x, p->src_y + row * p->step_y);
    for (std::size_t col = 0; col < n; ++col) colours[col] = table[*(indexes + static_cast<std::ptrdiff_t>(col) * p->step_x)];
    ApplyRow(d.Format(), d.At(p->dst.left, p->dst.top + row), colours.data(), nullptr, static_cast<int>(n), op, scratch);
  }
}

void TCustomDIBX::StretchPalette8(const Rect& dst, TCustomDIBX& source, const Rect& src,
                                  std::span<const std::uint32_t> palette, int level, Flip flip) {
  if (level <= 0 || source.BitCount() != 8) return;
  const auto plan = PlanStretch(dst, src, flip, ClipLimit(), source.Bounds());
  if (!plan) return;
  SurfaceView d(*this), s(source);
  if (!d.Ok() || !s.Ok()) return;
  const std::array<std::uint32_t, 256> table = AddPalette(palette, source.transparent_color);
  const RowOp op = PaletteAddOp(level);
  const std::size_t n = plan->columns.size();
  if (d.Format().bytes_per_pixel == 4) {
    const std::array<std::uint32_t, 256> scaled = ScaledPalette32(d.Format(), table, level);
    const std::int32_t* columns = plan->columns.data();
    for (std::size_t r = 0; r < plan->rows.size(); ++r) {
      if (plan->rows[r] < 0) continue;
      // Each row pointer starts at source column 0 because the plan's column entries are absolute
      // source columns.
      const std::uint8_t* indexes = s.At(0, plan->rows[r]);
      AddLookedUpRow32(d.At(plan->dst.left, plan->dst.top + static_cast<std::int32_t>(r)), scaled, static_cast<int>(n),
                       [indexes, columns](int c) { return indexes[columns[c]]; });
    }
    return;
  }
  std::vector<std::uint32_t> colours(n), scratch;
  // Consecutive destination rows that read the same source row (a zoom above 1) look up once.
  std::int32_t looked_up = -1;
  for (std::size_t r = 0; r < plan->rows.size(); ++r) {
    const std::int32_t sy = plan->rows[r];
    if (sy < 0) continue;
    // At a zoom of 2 the plan's rows read 0, 0, 1, 1, so the four destination rows need only two
    // lookups.
    if (sy != looked_up) {
      const std::uint8_t* indexes = s.At(0, sy);
      for (std::size_t c = 0; c < n; ++c) colours[c] = table[indexes[plan->columns[c]]];
      looked_up = sy;
    }
    ApplyRow(d.Format(), d.At(plan->dst.left, plan->dst.top + static_cast<std::int32_t>(r)), colours.data(), nullptr,
             static_cast<int>(n), op, scratch);
  }
}

void StretchPalette8Reference(TCustomDIBX& target, const Rect& dst, TCustomDIBX& source, const Rect& src,
                              std::span<const std::uint32_t> palette, int level, Flip flip) {
  // Pixel by pixel from the rules themselves: scale factors, the cuts at each edge with their
  // fractions, 16.16 steps, and each index skipped or added as DrawPalette8 does.
  if (level <= 0 || source.BitCount() != 8) return;
  // Sizes are taken in 64 bits so the products and 16.16 positions below cannot overflow.
  const std::int64_t ws = src.Width(), hs = src.Height(), wd = dst.Width(), hd = dst.Height();
  if (ws < 1 || hs < 1 || wd < 1 || hd < 1) return;
  // q and p are source pixels per destination pixel; for example, 100 source columns into 50 give
  // q = 2.0 and step_x = 131072.
  const double q = static_cast<double>(ws) / static_cast<double>(wd);
  const double p = static_cast<double>(hs) / static_cast<double>(hd);
  const Rect limit = target.ClipLimit();
  const Rect d = Intersect(dst, limit);
  if (d.IsEmpty()) return;
  const bool mirror_x = FlipsH(flip), mirror_y = FlipsV(flip);
  // The offset of the first visible destination pixel is scaled and split into whole pixels and a
  // 16.16 fraction. For example, a cut of 3 at scale 0.5 gives 1.5, so whole is 1 and the fraction
  // is 32768; a mirrored axis counts back from the far edge, one unit below it.
  const auto start = [](std::int64_t near_cut, double scale, std::int64_t s_lo, std::int64_t s_hi, bool mirrored) {
    const double exact = static_cast<double>(near_cut) * scale;
    const auto whole = static_cast<std::int64_t>(exact);
    const auto fraction = static_cast<std::int64_t>((exact - static_cast<double>(whole)) * 65536.0);
    return mirrored ? (s_hi - whole) * 65536 - fraction - 1 : (s_lo + whole) * 65536 + fraction;
  };
  // The step is truncated to 16.16 once, so rounding error builds up along a row just as in a
  // fixed-point walk.
  const std::int64_t step_x = static_cast<std::int64_t>(q * 65536.0) * (mirror_x ? -1 : 1);
  const std::int64_t step_y = static_cast<std::int64_t>(p * 65536.0) * (mirror_y ? -1 : 1);
  const std::int64_t u0 = start(d.left - dst.left, q, src.left, src.right, mirror_x);
  std::int64_t v = start(d.top - dst.top, p, src.top, src.bottom, mirror_y);
  const PixelFormat& f = target.Format();
  RowOp op = PaletteAddOp(level);
  for (std::int32_t y = d.top; y < d.bottom; ++y, v += step_y) {
    const std::int64_t sy = v >> 16;
    // Rows that fall outside the source rectangle or the source surface are skipped, while columns
    // are clamped into the surface.
    if (sy < src.top || sy >= src.bottom || sy < 0 || sy >= source.Height()) continue;
    std::int64_t u = u0;
    for (std::int32_t x = d.left; x < d.right; ++x, u += step_x) {
      const std::int64_t sx = std::clamp<std::int64_t>(u >> 16, 0, source.Width() - 1);
      const std::uint32_t index = source.GetPixel(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
      // The index is skipped by the same rule as AddPalette: any index at or below
      // transparent_color.
      if (static_cast<std::int32_t>(index) <= source.transparent_color) continue;
      const std::uint32_t before = target.GetPixel(x, y);
      const std::uint32_t after = CombinePixel(f, before, Lookup(palette, index), 0, op);
      if (after != before) target.SetPixel(x, y, after);
    }
  }
}

}  // namespace kest
