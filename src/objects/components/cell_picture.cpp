/*
 * Treats the first picture of a picture list as a horizontal strip of cells_ equal cells. Load
 * refills the list, but only for a name whose source kind is Picture. Surface and Mask return that
 * picture's shown surface and mask, Cell turns an index into a rectangle, and Solid and Tile use
 * them to hit-test and draw a single cell.
 */
#include "objects/components/cell_picture.h"

namespace kest {

void TCellPicture::Load(TKestBaseList& owner, ObjectId user, const std::string& name) {
  // Cleared first, so a name of another kind leaves the list empty and Surface null.
  list_.Clear();
  name_ = name;
  if (SourceKindOf(name) == SourceKind::Picture) list_.Load(owner, user, name);
}

TCustomDIBX* TCellPicture::Surface() {
  if (list_.Count() == 0) return nullptr;
  TCustomDIBX* surface = list_.At(0).Shown(0);
  // An empty surface counts as none.
  return surface && !surface->IsEmpty() ? surface : nullptr;
}

TCustomDIBX* TCellPicture::Mask() { return list_.Count() == 0 ? nullptr : list_.At(0).Mask(); }

std::int32_t TCellPicture::CellWidth() {
  TCustomDIBX* surface = Surface();
  // Integer division: a 100-pixel strip of 3 cells gives 33-pixel cells and leaves the last column
  // unused.
  return surface ? surface->Width() / cells_ : 0;
}

std::int32_t TCellPicture::CellHeight() {
  TCustomDIBX* surface = Surface();
  return surface ? surface->Height() : 0;
}

Rect TCellPicture::Cell(std::int32_t index) {
  const std::int32_t w = CellWidth();
  // With 33-pixel cells, index 2 spans x 66 to 99.
  return {w * index, 0, w * (index + 1), CellHeight()};
}

bool TCellPicture::Solid(std::int32_t index, std::int64_t cx, std::int64_t cy) {
  const Rect cell = Cell(index);
  // cx and cy are relative to the cell; nothing outside the cell is solid.
  if (cx < 0 || cy < 0 || cx >= cell.Width() || cy >= cell.Height()) return false;
  TCustomDIBX* mask = Mask();
  // Without a mask, the whole cell is solid.
  if (!mask) return true;
  const std::int64_t mx = cell.left + cx;
  if (mx >= mask->Width() || cy >= mask->Height()) return false;
  // A point is solid where the mask pixel's low byte is above 127.
  return (mask->GetPixel(static_cast<std::int32_t>(mx), static_cast<std::int32_t>(cy)) & 0xFF) > 127;
}

void TCellPicture::Tile(TCustomDIBX& target, const Rect& dst, std::int32_t index, std::int32_t phase_x,
                        std::int32_t phase_y, std::int32_t alpha) {
  TCustomDIBX* surface = Surface();
  // Draws only for alpha 1 to 511: 255 draws plainly, 256 to 511 adds with strength alpha − 256,
  // and lower values blend.
  if (!surface || dst.IsEmpty() || alpha <= 0 || alpha >= 512) return;
  const Rect cell = Cell(index);
  if (cell.IsEmpty()) return;
  TCustomDIBX* mask = Mask();
  const TileSpacing spacing{phase_x, phase_y, 0, 0};
  const bool adds = alpha >= 256;
  // The colour key applies only when drawing without a mask.
  const Keyed key = surface->transparent_color != -1 ? Keyed::Yes : Keyed::No;
  if (mask) {
    if (alpha == 255) target.TileDrawMask(dst, *surface, cell, *mask, spacing);
    else if (adds) target.TileDrawMaskAdd(dst, *surface, cell, *mask, spacing, alpha - 256);
    else target.TileDrawMaskAlpha(dst, *surface, cell, *mask, spacing, alpha);
  } else if (alpha == 255) {
    target.TileDraw(dst, *surface, cell, spacing, key);
  } else if (adds) {
    target.TileDrawAdd(dst, *surface, cell, spacing, alpha - 256);
  } else {
    target.TileDrawAlpha(dst, *surface, cell, spacing, alpha, key);
  }
}

}  // namespace kest
