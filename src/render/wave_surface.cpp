/*
 * Presents a pixel-less proxy surface that redraws every call onto a target surface, moving each
 * of its rows right by that row's entry in row_offsets. ForBands groups consecutive rows with
 * equal offsets into bands. For each band it narrows the target's clip and replays the call,
 * shifted by that band's offset. BlitOp skips the banding and hands the whole offset table to
 * BlitShiftedRows, unless the target is also the source or mask. The proxy's own clip state is
 * kept in the base class and mirrored onto the target by ResetClip and AddClipRect.
 */
#include "render/wave_surface.h"

#include <algorithm>
#include <climits>

#include "core/errors.h"
#include "render/row_engine.h"

namespace kest {

namespace {

// Pins the sum of an edge and an offset to the int32 range instead of wrapping, e.g. INT32_MAX + 5
// stays INT32_MAX.
std::int32_t Saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Only the horizontal edges move; offsets are per-row horizontal shifts, so top and bottom stay as
// given.
Rect Shifted(const Rect& r, std::int32_t dx) {
  return {Saturate(std::int64_t{r.left} + dx), r.top, Saturate(std::int64_t{r.right} + dx), r.bottom};
}

}  // namespace

// The bit-count argument is ignored. Out-of-range sizes throw before any field changes, so a
// failed call keeps the old size. Shrinking truncates row_offsets, and growing appends rows with
// offset 0.
void TDIBXWave::SetSize(std::int32_t width, std::int32_t height, int) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    throw KestError("proxy size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  width_ = width;
  height_ = height;
  row_offsets.resize(static_cast<std::size_t>(height), 0);
}

void TDIBXWave::ResetClip() {
  TCustomDIBX::ResetClip();
  target_->ResetClip();
}

// When the base clip is inactive after adding r, the target's clip is left as it was.
void TDIBXWave::AddClipRect(const Rect& r) {
  TCustomDIBX::AddClipRect(r);
  if (Clip().active) target_->AddClipRect(Clip().rect);
}

template <typename DrawBand>
void TDIBXWave::ForBands(DrawBand draw) {
  // Band rows are clipped against the proxy's own clip limit; an empty limit means no call reaches
  // the target at all.
  const Rect limit = ClipLimit();
  if (limit.IsEmpty()) return;
  ClipRestorer restore(*target_);
  // Read before any band clip is set, so every band is cut by the target's original limit rather
  // than by the previous band's clip.
  const Rect target_limit = target_->ClipLimit();
  // row_offsets is public and may have been resized by callers; this keeps indexing up to height_
  // in range, with missing rows drawn unshifted.
  row_offsets.resize(static_cast<std::size_t>(height_), 0);
  std::int32_t row = 0;
  while (row < height_) {
    const std::int32_t offset = row_offsets[static_cast<std::size_t>(row)];
    std::int32_t end = row + 1;
    while (end < height_ && row_offsets[static_cast<std::size_t>(end)] == offset) ++end;
    Rect band = limit;
    // Row indices are proxy-relative; adding top_ turns them into target rows. With top_ = 10 the
    // band for rows 2-4 spans target rows 12 to 15 (bottom exclusive), then is intersected with
    // the limit.
    band.top = std::max(limit.top, Saturate(std::int64_t{top_} + row));
    band.bottom = std::min(limit.bottom, Saturate(std::int64_t{top_} + end));
    if (!band.IsEmpty()) {
      // The clip is moved by the same offset as the drawing, so each band's pixels land only in
      // its own shifted strip.
      target_->SetClip({Intersect(Shifted(band, offset), target_limit), true});
      draw(offset);
    }
    row = end;
  }
}

void TDIBXWave::FillRect(const Rect& r, std::uint32_t colour) {
  // Each fill moves the whole rectangle by the band's offset; the band clip cuts it down to the
  // band's rows.
  ForBands([&](std::int32_t dx) { target_->FillRect(Shifted(r, dx), colour); });
}
void TDIBXWave::FillRectAlpha(const Rect& r, std::uint32_t colour, int alpha) {
  ForBands([&](std::int32_t dx) { target_->FillRectAlpha(Shifted(r, dx), colour, alpha); });
}
void TDIBXWave::FillRectAdd(const Rect& r, std::uint32_t colour) {
  ForBands([&](std::int32_t dx) { target_->FillRectAdd(Shifted(r, dx), colour); });
}
void TDIBXWave::FillRectSub(const Rect& r, std::uint32_t colour) {
  ForBands([&](std::int32_t dx) { target_->FillRectSub(Shifted(r, dx), colour); });
}
void TDIBXWave::BlitOp(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, Flip flip,
                       TCustomDIBX* mask, const RowOp& op) {
  // BlitShiftedRows reads row_offsets directly, so the table is brought to height_ here just as
  // ForBands does.
  row_offsets.resize(static_cast<std::size_t>(height_), 0);
  // The single pass is used only when the target is neither the source nor the mask.
  if (&source != target_ && mask != target_) {
    BlitShiftedRows(*target_, x, y, source, src, flip, mask, op, ClipLimit(), top_, row_offsets);
    return;
  }
  // Drawing the target onto itself: band by band, as the target orders overlapping rows.
  ForBands([&](std::int32_t dx) { target_->BlitOp(Saturate(std::int64_t{x} + dx), y, source, src, flip, mask, op); });
}
void TDIBXWave::DrawRotate(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src,
                           const RotateZoom& rotate, int combined, Flip flip, Keyed key) {
  ForBands([&](std::int32_t dx) {
    // Only x is moved; y and the rotation parameters reach the target unchanged for every band.
    target_->DrawRotate(Saturate(std::int64_t{x} + dx), y, source, src, rotate, combined, flip, key);
  });
}
void TDIBXWave::DrawRotateMask(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, TCustomDIBX& mask,
                               const RotateZoom& rotate, int combined, Flip flip) {
  ForBands([&](std::int32_t dx) {
    target_->DrawRotateMask(Saturate(std::int64_t{x} + dx), y, source, src, mask, rotate, combined, flip);
  });
}
void TDIBXWave::StretchDraw(const Rect& dst, TCustomDIBX& source, const Rect& src, int alpha, Flip flip, Keyed key) {
  ForBands([&](std::int32_t dx) { target_->StretchDraw(Shifted(dst, dx), source, src, alpha, flip, key); });
}
void TDIBXWave::StretchDrawMask(const Rect& dst, TCustomDIBX& source, const Rect& src, TCustomDIBX& mask, int alpha,
                                Flip flip) {
  ForBands([&](std::int32_t dx) { target_->StretchDrawMask(Shifted(dst, dx), source, src, mask, alpha, flip); });
}
void TDIBXWave::StretchDrawAdd(const Rect& dst, TCustomDIBX& source, const Rect& src, int level, Flip flip, Keyed key) {
  ForBands([&](std::int32_t dx) { target_->StretchDrawAdd(Shifted(dst, dx), source, src, level, flip, key); });
}
void TDIBXWave::StretchDrawMaskAdd(const Rect& dst, TCustomDIBX& source, const Rect& src, TCustomDIBX& mask, int level,
                                   Flip flip) {
  ForBands([&](std::int32_t dx) { target_->StretchDrawMaskAdd(Shifted(dst, dx), source, src, mask, level, flip); });
}
void TDIBXWave::DrawMonoGlyph(std::int32_t x, std::int32_t y, int n, int alpha, std::uint32_t colour,
                              const PackedPixels& source, const Rect& src, Flip flip) {
  // Glyph and palette draws move only x; the source rectangle and packed pixels are passed through
  // as given.
  ForBands([&](std::int32_t dx) { target_->DrawMonoGlyph(Saturate(std::int64_t{x} + dx), y, n, alpha, colour, source, src, flip); });
}
void TDIBXWave::DrawGlyph4(std::int32_t x, std::int32_t y, int n, int combined, const GlyphColours& colours,
                           const PackedPixels& source, const Rect& src, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->DrawGlyph4(Saturate(std::int64_t{x} + dx), y, n, combined, colours, source, src, flip); });
}
void TDIBXWave::DrawPalette4(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> palette, int combined,
                             const PackedPixels& source, const Rect& src, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->DrawPalette4(Saturate(std::int64_t{x} + dx), y, palette, combined, source, src, flip); });
}
void TDIBXWave::DrawPalette8(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> palette, int level,
                             TCustomDIBX& source, const Rect& src, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->DrawPalette8(Saturate(std::int64_t{x} + dx), y, palette, level, source, src, flip); });
}
void TDIBXWave::StretchPalette4(const Rect& dst, const PackedPixels& source, const Rect& src,
                                std::span<const std::uint32_t> palette, int combined, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->StretchPalette4(Shifted(dst, dx), source, src, palette, combined, flip); });
}
void TDIBXWave::StretchPalette8(const Rect& dst, TCustomDIBX& source, const Rect& src,
                                std::span<const std::uint32_t> palette, int level, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->StretchPalette8(Shifted(dst, dx), source, src, palette, level, flip); });
}
void TDIBXWave::TileStretch(const Rect& dst, TCustomDIBX& source, const TileStretchPlacement& placement, int combined,
                            Flip flip, Keyed key) {
  // Only dst is moved; placement is passed unchanged to each band's call.
  ForBands([&](std::int32_t dx) { target_->TileStretch(Shifted(dst, dx), source, placement, combined, flip, key); });
}
void TDIBXWave::TileStretchMask(const Rect& dst, TCustomDIBX& source, TCustomDIBX& mask,
                                const TileStretchPlacement& placement, int combined, Flip flip) {
  ForBands([&](std::int32_t dx) { target_->TileStretchMask(Shifted(dst, dx), source, mask, placement, combined, flip); });
}
void TDIBXWave::TileFill(const Rect& dst, TCustomDIBX& source, std::int32_t offset_x, std::int32_t offset_y, Flip flip) {
  // offset_x and offset_y reach the target unchanged; only the destination rectangle is shifted
  // per band.
  ForBands([&](std::int32_t dx) { target_->TileFill(Shifted(dst, dx), source, offset_x, offset_y, flip); });
}

}  // namespace kest
