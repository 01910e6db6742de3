// Copies, blends, additive draws and mask draws of a source rectangle at a position.

#include <algorithm>
#include <cstring>

#include "render/dibx.h"
#include "render/row_engine.h"

namespace kest {

namespace {

// Sets only the kind and the amount; callers fill in the key, the colour and the flags afterwards.
RowOp Op(RowOpKind kind, int amount = 0) {
  RowOp op;
  op.kind = kind;
  op.amount = amount;
  return op;
}

}  // namespace

void TCustomDIBX::BlitOp(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, Flip flip,
                         TCustomDIBX* mask, const RowOp& op) {
  // PlaceSource clips the placed rectangle, flipped if asked, to this surface's clip limit and to
  // the area readable in both the source and the mask. It yields nothing when no pixel remains,
  // and then nothing is drawn.
  const auto placed = PlaceSource(x, y, src, flip, ClipLimit(), ReadableArea(source, mask));
  if (!placed) return;
  // Operations that never read the source get a null source, so only the mask or the op's own
  // colour is used.
  BlitPlaced(*this, *placed, op.UsesSource() ? &source : nullptr, mask, op);
}

void TCustomDIBX::Assign(TCustomDIBX& source) {
  auto* from = dynamic_cast<TDIBX*>(&source);
  auto* to = dynamic_cast<TDIBX*>(this);
  // The block copy needs two distinct memory surfaces with equal width, height and pitch and a
  // non-empty source. Any other pair goes through Draw, an unflipped, unkeyed copy of the whole
  // source at the origin.
  if (from != nullptr && to != nullptr && from != to && from->Width() == to->Width() &&
      from->Height() == to->Height() && from->Pitch() == to->Pitch() && !from->IsEmpty()) {
    // Equal memory surfaces: one block copy of the whole store. The lowest address belongs to
    // the last row because the rows are stored bottom-up.
    const std::size_t bytes = static_cast<std::size_t>(to->RowBytes()) * static_cast<std::size_t>(to->Height());
    std::memcpy(to->PixelAddress(0, to->Height() - 1), from->PixelAddress(0, from->Height() - 1), bytes);
    return;
  }
  Draw(0, 0, source, source.Bounds());
}

void TCustomDIBX::Draw(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, Flip flip, Keyed key) {
  RowOp op = Op(RowOpKind::Copy);
  // A transparent_color of -1 means the source has no key colour, so the copy stays plain even
  // when a keyed draw is asked for.
  if (key == Keyed::Yes && source.transparent_color != -1) {
    op.kind = RowOpKind::CopyKeyed;
    op.key = static_cast<std::uint32_t>(source.transparent_color);
  }
  BlitOp(x, y, source, src, flip, nullptr, op);
}

void TCustomDIBX::DrawAlpha(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, int alpha,
                            Flip flip, Keyed key) {
  if (alpha <= 0) return;
  // Alpha is capped at 255; zero or less has already returned with nothing drawn.
  RowOp op = Op(RowOpKind::Blend, std::min(alpha, 255));
  op.keyed = key == Keyed::Yes && source.transparent_color != -1;
  op.key = static_cast<std::uint32_t>(source.transparent_color);
  BlitOp(x, y, source, src, flip, nullptr, op);
}

void TCustomDIBX::DrawAdd(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, int level,
                          Flip flip) {
  if (level <= 0) return;
  RowOp op = Op(RowOpKind::Add, std::min(level, 255));
  // The additive draw has no Keyed choice: it skips the key colour whenever the source has one.
  op.keyed = source.transparent_color != -1;
  op.key = static_cast<std::uint32_t>(source.transparent_color);
  op.plain_add_on_bytes = true;
  BlitOp(x, y, source, src, flip, nullptr, op);
}

void TCustomDIBX::DrawMask(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, TCustomDIBX& mask,
                           Flip flip) {
  // Only 8-bit masks are accepted; with any other mask the call draws nothing.
  if (mask.BitCount() != 8) return;
  BlitOp(x, y, source, src, flip, &mask, Op(RowOpKind::Mask));
}

void TCustomDIBX::DrawMaskAlpha(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src,
                                TCustomDIBX& mask, int alpha, Flip flip) {
  if (alpha <= 0 || mask.BitCount() != 8) return;
  BlitOp(x, y, source, src, flip, &mask, Op(RowOpKind::MaskAlpha, std::min(alpha, 255)));
}

void TCustomDIBX::DrawMaskAdd(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src,
                              TCustomDIBX& mask, int level, Flip flip) {
  if (level <= 0 || mask.BitCount() != 8) return;
  BlitOp(x, y, source, src, flip, &mask, Op(RowOpKind::MaskAdd, std::min(level, 255)));
}

void TCustomDIBX::DrawColorMask(std::int32_t x, std::int32_t y, TCustomDIBX& mask, const Rect& src,
                                std::uint32_t colour, int alpha, Flip flip) {
  // The mask is both the source and the mask of this draw, so it must be a memory surface, and the
  // rectangle must lie wholly inside it or nothing is drawn.
  if (alpha <= 0 || mask.BitCount() != 8 || dynamic_cast<TDIBX*>(&mask) == nullptr) return;
  // The source rectangle must lie inside the mask.
  if (src.left < 0 || src.top < 0 || src.right > mask.Width() || src.bottom > mask.Height()) return;
  RowOp op = Op(RowOpKind::ColorMask, std::min(alpha, 255));
  op.colour = colour;
  BlitOp(x, y, mask, src, flip, &mask, op);
}

void TCustomDIBX::DrawCombined(std::int32_t x, std::int32_t y, TCustomDIBX& source, const Rect& src, int combined,
                               Flip flip, Keyed key) {
  if (combined <= 0) return;
  // Levels from 1 to 254 blend by that alpha, and 255 is a plain copy.
  if (combined < 255) return DrawAlpha(x, y, source, src, combined, flip, key);
  if (combined == 255) return Draw(x, y, source, src, flip, key);
  // Above 255 the level is capped at 511 and its low byte is the additive level. For example, 300
  // gives 44 and 511 gives 255, while 256 gives 0, which DrawAdd ignores.
  return DrawAdd(x, y, source, src, std::min(combined, 511) & 255, flip);
}

}  // namespace kest
