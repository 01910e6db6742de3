#pragma once
// TCellPicture: a picture of the image cache cut into equal cells side by side (a slider's
// track of two cells, its thumb of three, its buttons of six; a gauge's bar of two). The first
// frame is used; the cell size is the picture's width divided by the cells, by its height.

#include <cstdint>
#include <string>

#include "objects/components/images.h"

namespace kest {

class TCellPicture {
 public:
  explicit TCellPicture(std::int32_t cells) : cells_(cells) {}

  // Loads a ".zel" name from the cache for `user` (any other name loads nothing).
  void Load(TKestBaseList& owner, ObjectId user, const std::string& name);
  const std::string& Name() const { return name_; }
  TCustomDIBX* Surface();
  TCustomDIBX* Mask();
  bool Loaded() { return Surface() != nullptr; }
  std::int32_t CellWidth();
  std::int32_t CellHeight();
  // Cell `index` within the picture.
  Rect Cell(std::int32_t index);
  // Whether the point (cx, cy) of cell `index` is solid: inside the cell, and above 127 in the
  // mask when the picture has one.
  bool Solid(std::int32_t index, std::int64_t cx, std::int64_t cy);
  // Cell `index` repeated over `dst` (clipped by the target), the first tile starting `phase_x`,
  // `phase_y` pixels into the cell, drawn by the alpha convention (1-254 blended, 255 opaque,
  // 256-511 added), through the mask when there is one.
  void Tile(TCustomDIBX& target, const Rect& dst, std::int32_t index, std::int32_t phase_x, std::int32_t phase_y,
            std::int32_t alpha);

 private:
  std::int32_t cells_;
  std::string name_;
  TKestImageList list_;
};

}  // namespace kest
