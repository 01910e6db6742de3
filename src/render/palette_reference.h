#pragma once
// A pixel-by-pixel StretchPalette8 written straight from the scaled-draw rules, kept beside the
// row-based one so that tests can compare the two on any size, clip and mirroring.

#include <cstdint>
#include <span>

#include "render/surface.h"

namespace kest {

void StretchPalette8Reference(TCustomDIBX& target, const Rect& dst, TCustomDIBX& source, const Rect& src,
                              std::span<const std::uint32_t> palette, int level, Flip flip = Flip::None);

}  // namespace kest
