/*
 * Shared row machinery for every draw. PlaceSource clips a source rectangle, first to what can be
 * read and then to the limit, and tracks mirroring. CombinedOp and CombinedMaskOp turn a combined
 * value into a RowOp. SurfaceView locks a surface and addresses its rows through the signed pitch,
 * while FetchRow and FetchMaskRow supply source and mask rows. ApplyRow sends 32-bit rows to the
 * active vector kernels and other depths through CombinePixel one pixel at a time. BlitPlaced and
 * BlitShiftedRows place the draw, open the views, then fetch and apply row by row.
 */
#include "render/row_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "render/row_kernels.h"

namespace kest {

SurfaceView::SurfaceView(TCustomDIBX& surface) : surface_(surface), format_(&surface.Format()) {
  // An empty surface is never locked: origin_ stays null, so Ok() is false and the destructor does
  // not unlock. A null PixelAddress result has the same effect.
  if (surface.IsEmpty()) return;
  origin_ = surface.PixelAddress(0, 0);
  pitch_ = surface.Pitch();
}

SurfaceView::~SurfaceView() {
  // Unlocks only when PixelAddress returned an address, so each Unlock matches one lock.
  if (origin_ != nullptr) surface_.Unlock();
}

// Example without mirroring: src {0,0,10,10}, readable.left 2, x 100 gives cut_l 2, source columns
// 2..9, destination 102..109. Mirrored horizontally, x stays 100, because the dropped columns 0
// and 1 would have landed at 108 and 109, the destination's far end.
std::optional<Placement> PlaceSource(std::int64_t x, std::int64_t y, Rect src, Flip flip, const Rect& limit,
                                     const Rect& readable) {
  const bool flip_h = FlipsH(flip), flip_v = FlipsV(flip);
  // Drop what cannot be read. A cut on the source's near side moves the destination, unless the
  // axis is mirrored, where the far side maps to the destination's start.
  std::int64_t sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
  const std::int64_t cut_l = std::max<std::int64_t>(0, readable.left - sl);
  const std::int64_t cut_t = std::max<std::int64_t>(0, readable.top - st);
  const std::int64_t cut_r = std::max<std::int64_t>(0, sr - readable.right);
  const std::int64_t cut_b = std::max<std::int64_t>(0, sb - readable.bottom);
  sl += cut_l, st += cut_t, sr -= cut_r, sb -= cut_b;
  if (sr <= sl || sb <= st) return std::nullopt;
  x += flip_h ? cut_r : cut_l;
  y += flip_v ? cut_b : cut_t;

  const std::int64_t w = sr - sl, h = sb - st;
  const std::int64_t dl = std::max<std::int64_t>(x, limit.left), dt = std::max<std::int64_t>(y, limit.top);
  const std::int64_t dr = std::min<std::int64_t>(x + w, limit.right), db = std::min<std::int64_t>(y + h, limit.bottom);
  if (dr <= dl || db <= dt) return std::nullopt;
  // Example: x 102, w 8, limit.left 105 gives left_cut 3. Without mirroring sl moves from 2 to 5.
  // Mirrored, sr drops by 3, because the destination's left columns read the source's right end.
  const std::int64_t left_cut = dl - x, right_cut = x + w - dr, top_cut = dt - y, bottom_cut = y + h - db;
  if (flip_h) {
    sr -= left_cut;
    sl += right_cut;
  } else {
    sl += left_cut;
    sr -= right_cut;
  }
  if (flip_v) {
    sb -= top_cut;
    st += bottom_cut;
  } else {
    st += top_cut;
    sb -= bottom_cut;
  }
  Placement p;
  // dl is at least limit.left and dr is at most limit.right with dl < dr, so all four values fit
  // in 32 bits.
  p.dst = {static_cast<std::int32_t>(dl), static_cast<std::int32_t>(dt), static_cast<std::int32_t>(dr),
           static_cast<std::int32_t>(db)};
  // A mirrored axis starts at the last kept column or row and steps by -1.
  p.src_x = static_cast<std::int32_t>(flip_h ? sr - 1 : sl);
  p.src_y = static_cast<std::int32_t>(flip_v ? sb - 1 : st);
  p.step_x = flip_h ? -1 : 1;
  p.step_y = flip_v ? -1 : 1;
  return p;
}

std::optional<RowOp> CombinedOp(int combined, Keyed key, std::int32_t transparent_color) {
  RowOp op;
  // A transparent colour of -1 disables keying, so the key value cast from it is never compared.
  op.keyed = key == Keyed::Yes && transparent_color != -1;
  op.key = static_cast<std::uint32_t>(transparent_color);
  if (combined <= 0) return std::nullopt;
  if (combined < 255) {
    op.kind = RowOpKind::Blend;
    op.amount = combined;
  } else if (combined == 255) {
    // A copy is turned into its keyed form here; blend and add instead pass the keyed flag to
    // their kernels.
    op.kind = op.keyed ? RowOpKind::CopyKeyed : RowOpKind::Copy;
  } else {
    op.kind = RowOpKind::Add;
    // Values above 511 count as 511. Example: 300 gives level 44 and 511 gives 255, while 256
    // gives level 0, which draws nothing.
    op.amount = std::min(combined, 511) & 255;
    if (op.amount == 0) return std::nullopt;
  }
  return op;
}

std::optional<RowOp> CombinedMaskOp(int combined) {
  // Follows CombinedOp's ranges without any keying: 1-254 scale the mask by the amount, 255 uses
  // the mask alone, and 256-511 add at level value & 255.
  RowOp op;
  if (combined <= 0) return std::nullopt;
  if (combined < 255) {
    op.kind = RowOpKind::MaskAlpha;
    op.amount = combined;
  } else if (combined == 255) {
    op.kind = RowOpKind::Mask;
  } else {
    op.kind = RowOpKind::MaskAdd;
    op.amount = std::min(combined, 511) & 255;
    if (op.amount == 0) return std::nullopt;
  }
  return op;
}

namespace {

// 32-bit rows go to the kernels chosen by ActiveKernels. Copy uses memmove, which tolerates a
// source row that overlaps the destination.
void ApplyRow32(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* m, int n, const RowOp& op) {
  const RowKernels& k = ActiveKernels();
  switch (op.kind) {
    case RowOpKind::Copy: std::memmove(d, s, static_cast<std::size_t>(n) * 4); break;
    case RowOpKind::CopyKeyed: k.copy_keyed(d, s, n, op.key); break;
    case RowOpKind::Blend: k.blend(d, s, n, op.amount, op.keyed, op.key); break;
    case RowOpKind::Add: k.add(d, s, n, op.amount, op.keyed, op.key); break;
    case RowOpKind::Mask: k.mask(d, s, m, n); break;
    case RowOpKind::MaskAlpha: k.mask_alpha(d, s, m, n, op.amount); break;
    case RowOpKind::MaskAdd: k.mask_add(d, s, m, n, op.amount); break;
    case RowOpKind::ColorMask: k.color_mask(d, m, n, op.colour, op.amount); break;
    case RowOpKind::Fill: k.fill(d, static_cast<std::size_t>(n), op.colour); break;
    case RowOpKind::FillAlpha: k.fill_alpha(d, n, op.colour, op.amount); break;
    case RowOpKind::FillAdd: k.fill_add(d, n, op.colour); break;
    case RowOpKind::FillSub: k.fill_sub(d, n, op.colour); break;
  }
}

// One pixel of the per-channel path; returns the new value (equal to d when untouched).
}  // namespace

// Returns d unchanged wherever nothing changes, so ApplyRow can skip the store. With a mask, 0
// keeps d, 255 takes s, and other values blend with weight m.
std::uint32_t CombinePixel(const PixelFormat& f, std::uint32_t d, std::uint32_t s, std::uint32_t m, const RowOp& op) {
  const auto amount = static_cast<std::uint32_t>(op.amount);
  switch (op.kind) {
    case RowOpKind::Copy: return s;
    case RowOpKind::CopyKeyed: return s == op.key ? d : s;
    case RowOpKind::Blend: return (s == d || (op.keyed && s == op.key)) ? d : BlendNative(f, s, d, amount);
    case RowOpKind::Add:
      if (op.keyed && s == op.key) return d;
      // Example for DrawAdd on 8 bits or less: d 200 plus s 100 is capped at 255, and the level is
      // not used.
      if (f.bit_count <= 8 && op.plain_add_on_bytes) return std::min<std::uint32_t>(255, d + s);
      return AddScaledNative(f, d, s, amount);
    case RowOpKind::Mask:
      if (m == 0 || s == d) return d;
      return m == 255 ? s : BlendNative(f, s, d, m);
    // The weight is amount times mask over 256. Example: amount 128 and mask 255 give 127.
    case RowOpKind::MaskAlpha: return (m == 0 || s == d) ? d : BlendNative(f, s, d, (amount * m) >> 8);
    case RowOpKind::MaskAdd: return m == 0 ? d : AddScaledNative(f, d, s, (amount * m) >> 8);
    case RowOpKind::ColorMask: {
      if (m == 0 || d == op.colour) return d;
      // When either factor is 255 the other is used exactly; otherwise amount 200 and mask 100
      // give 20000 >> 8 = 78.
      const std::uint32_t w = amount == 255 ? m : m == 255 ? amount : (amount * m) >> 8;
      return BlendNative(f, op.colour, d, w);
    }
    case RowOpKind::Fill: return op.colour;
    case RowOpKind::FillAlpha: return d == op.colour ? d : BlendNative(f, op.colour, d, amount);
    case RowOpKind::FillAdd: return AddNative(f, d, op.colour);
    case RowOpKind::FillSub: return SubNative(f, d, op.colour);
  }
  return d;
}

void ApplyRow(const PixelFormat& format, std::uint8_t* d, const std::uint32_t* s, const std::uint8_t* m, int n,
              const RowOp& op, std::vector<std::uint32_t>& scratch) {
  if (n <= 0) return;
  if (format.bytes_per_pixel == 4) {
    // Rows of 32-bit surfaces are 4-byte aligned: stores start at 4-byte aligned addresses.
    ApplyRow32(reinterpret_cast<std::uint32_t*>(d), s, m, n, op);
    return;
  }
  (void)scratch;
  const int bpp = format.bytes_per_pixel;
  // 32-bit rows have already returned, so this chooses between 8, 24, and 15/16 bits (0xFFFF).
  std::uint32_t colour_mask = format.bit_count == 8 ? 0xFFu : format.bit_count == 24 ? 0xFFFFFFu : 0xFFFFu;
  RowOp local = op;
  // Colours of fills and the colour mask are cut to the depth's bits before any store.
  local.colour &= colour_mask;
  // Clearing coverage and 16-bit surfaces is common (every page of text clears both); a fill
  // writes the same bytes as the pixel loop below, without loading each pixel first.
  if (op.kind == RowOpKind::Fill && bpp == 1) {
    // A one-byte fill is a plain byte fill of n bytes.
    std::memset(d, static_cast<int>(local.colour), static_cast<std::size_t>(n));
    return;
  }
  if (op.kind == RowOpKind::Fill && bpp == 2) {
    for (int i = 0; i < n; ++i) format.Store(d + static_cast<std::ptrdiff_t>(i) * 2, local.colour);
    return;
  }
  for (int i = 0; i < n; ++i) {
    std::uint8_t* p = d + static_cast<std::ptrdiff_t>(i) * bpp;
    const std::uint32_t dv = format.Load(p);
    // A missing source or mask counts as 0 for each pixel. Source values are masked to the depth
    // like the colour.
    const std::uint32_t sv = s != nullptr ? s[i] & colour_mask : 0;
    const std::uint32_t nv = CombinePixel(format, dv, sv, m != nullptr ? m[i] : 0, local);
    if (nv != dv) format.Store(p, nv);
  }
}

// For a forward 32-bit row the result points into the surface and nothing is copied. Otherwise the
// row is loaded into scratch, which only ever grows. When step is -1, x is the rightmost column
// and loads walk left.
const std::uint32_t* FetchRow(const SurfaceView& view, std::int32_t x, std::int32_t y, std::int32_t step, int n,
                              std::vector<std::uint32_t>& scratch) {
  const PixelFormat& f = view.Format();
  if (f.bytes_per_pixel == 4 && step == 1) return reinterpret_cast<const std::uint32_t*>(view.At(x, y));
  if (scratch.size() < static_cast<std::size_t>(n)) scratch.resize(static_cast<std::size_t>(n));
  const std::uint8_t* p = view.At(x, y);
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(step) * f.bytes_per_pixel;
  for (int i = 0; i < n; ++i, p += stride) scratch[static_cast<std::size_t>(i)] = f.Load(p);
  return scratch.data();
}

const std::uint8_t* FetchMaskRow(const SurfaceView& view, std::int32_t x, std::int32_t y, std::int32_t step, int n,
                                 std::vector<std::uint8_t>& scratch) {
  const std::uint8_t* p = view.At(x, y);
  // A mask is 8-bit, so a forward row can be read in place.
  if (step == 1) return p;
  if (scratch.size() < static_cast<std::size_t>(n)) scratch.resize(static_cast<std::size_t>(n));
  // A mirrored placement steps by -1, so bytes are read backwards from p.
  for (int i = 0; i < n; ++i) scratch[static_cast<std::size_t>(i)] = *(p - i);
  return scratch.data();
}

// Each view locks its surface when built and unlocks when DrawViews is destroyed, so the views
// must live across the whole row loop. Views are emplaced into optionals because SurfaceView
// cannot be copied.
DrawViews::DrawViews(TCustomDIBX& destination, TCustomDIBX* source, TCustomDIBX* mask) : dst(destination) {
  if (source != nullptr) src.emplace(*source);
  if (mask != nullptr) this->mask.emplace(*mask);
}

void BlitPlaced(TCustomDIBX& dst, const Placement& p, TCustomDIBX* source, TCustomDIBX* mask, const RowOp& op) {
  DrawViews views(dst, source, mask);
  if (!views.Ok()) return;
  SurfaceView& d = views.dst;
  std::optional<SurfaceView>& s = views.src;
  std::optional<SurfaceView>& m = views.mask;
  const int n = p.dst.Width();
  std::vector<std::uint32_t> src_scratch, scratch;
  std::vector<std::uint8_t> mask_scratch;
  // A source that is the destination itself is read into scratch first, so overlapping rows
  // never see pixels this draw already wrote.
  const bool same = source == &dst;
  const std::int32_t height = p.dst.Height();
  // Moving a picture down within one surface walks the rows bottom first.
  const bool bottom_first = same && p.step_y == 1 && p.dst.top > p.src_y;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int32_t row = bottom_first ? height - 1 - i : i;
    const std::int32_t sy = p.src_y + row * p.step_y;
    const std::uint32_t* sv = nullptr;
    if (s) {
      sv = FetchRow(*s, p.src_x, sy, p.step_x, n, src_scratch);
      // If FetchRow already filled scratch it returned a copy; otherwise it points into the
      // surface and must be copied first.
      if (same && sv != src_scratch.data()) {
        src_scratch.assign(sv, sv + n);
        sv = src_scratch.data();
      }
    }
    const std::uint8_t* mv = m ? FetchMaskRow(*m, p.src_x, sy, p.step_x, n, mask_scratch) : nullptr;
    ApplyRow(d.Format(), d.At(p.dst.left, p.dst.top + row), sv, mv, n, op, scratch);
  }
}

Rect ReadableArea(TCustomDIBX& source, TCustomDIBX* mask) {
  Rect readable = source.Bounds();
  // The mask is read in source coordinates, so only pixels inside both can be read.
  if (mask != nullptr) readable = Intersect(readable, mask->Bounds());
  return readable;
}

void BlitShiftedRows(TCustomDIBX& dst, std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, Flip flip,
                     TCustomDIBX* mask, const RowOp& op, const Rect& limit, std::int32_t first_row,
                     std::span<const std::int32_t> offsets) {
  const Rect own = dst.ClipLimit();
  // The rows drawn are those inside the limit, inside the surface's own clip, and covered by an
  // offset.
  const std::int64_t top = std::max<std::int64_t>({limit.top, own.top, first_row});
  const std::int64_t bottom =
      std::min<std::int64_t>({limit.bottom, own.bottom, std::int64_t{first_row} + static_cast<std::int64_t>(offsets.size())});
  // An empty limit draws nothing, even when the row range is not empty.
  if (top >= bottom || limit.IsEmpty()) return;
  // Placed once with only the rows limited; each row then cuts its own columns.
  const Rect rows{INT32_MIN, static_cast<std::int32_t>(top), INT32_MAX, static_cast<std::int32_t>(bottom)};
  const auto p = PlaceSource(x, y, src, flip, rows, ReadableArea(source, mask));
  if (!p) return;
  // Fill operations open no source view. A mask view is opened whenever a mask is given.
  DrawViews views(dst, op.UsesSource() ? &source : nullptr, mask);
  if (!views.Ok()) return;
  std::vector<std::uint32_t> src_scratch, scratch;
  std::vector<std::uint8_t> mask_scratch;
  for (std::int32_t row = p->dst.top; row < p->dst.bottom; ++row) {
    // row lies in [top, bottom), so the index is within offsets.
    const std::int64_t dx = offsets[static_cast<std::size_t>(row - first_row)];
    // The placement and the limit move by the offset, but the surface's own clip does not.
    // Example: dst.left 10, limit.left 12, dx -4, own.left 0 gives max(6, 8, 0) = 8.
    const std::int64_t left = std::max({std::int64_t{p->dst.left} + dx, std::int64_t{limit.left} + dx, std::int64_t{own.left}});
    const std::int64_t right =
        std::min({std::int64_t{p->dst.right} + dx, std::int64_t{limit.right} + dx, std::int64_t{own.right}});
    if (left >= right) continue;
    const auto n = static_cast<int>(right - left);
    // Continuing the example: left 8 is 2 columns past the shifted start 6, so reading starts at
    // src_x + 2, or src_x - 2 when mirrored.
    const auto sx = static_cast<std::int32_t>(p->src_x + (left - (std::int64_t{p->dst.left} + dx)) * p->step_x);
    const std::int32_t sy = p->src_y + (row - p->dst.top) * p->step_y;
    const std::uint32_t* sv = views.src ? FetchRow(*views.src, sx, sy, p->step_x, n, src_scratch) : nullptr;
    const std::uint8_t* mv = views.mask ? FetchMaskRow(*views.mask, sx, sy, p->step_x, n, mask_scratch) : nullptr;
    ApplyRow(views.dst.Format(), views.dst.At(static_cast<std::int32_t>(left), row), sv, mv, n, op, scratch);
  }
}

}  // namespace kest
