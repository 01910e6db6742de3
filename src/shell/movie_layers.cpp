/*
 * Scales the visible part of each overlay movie to its destination size and keeps the result per
 * media handle, so the window can lay it over the scene. Refresh rebuilds the map from the
 * library's visible overlays. It reuses a scaled picture when the serial, source and destination
 * are unchanged, and scales anew otherwise. Layers then hands out each scaled picture at its
 * destination's top-left corner, so Refresh must run first for the layers to match the current
 * frame.
 */
#include "shell/movie_layers.h"

#include <algorithm>

namespace kest::shell {

std::unique_ptr<TDIBX> ScaleBilinear(const std::uint8_t* bgrx, std::int32_t picture_width, std::int32_t picture_height,
                                     const media::TKestMediaLibrary::VideoRect& source, std::int32_t width,
                                     std::int32_t height) {
  // At least 1x1 even for a zero or negative size, so the function always returns a picture; an
  // empty request gets it filled with 0.
  auto out = std::make_unique<TDIBX>(std::max(width, 1), std::max(height, 1), 32);
  const std::int32_t left = std::clamp(source.left, 0, picture_width), top = std::clamp(source.top, 0, picture_height);
  // Right and bottom are clamped no lower than left and top, so a reversed or out-of-picture
  // source becomes empty rather than inverted.
  const std::int32_t right = std::clamp(source.right, left, picture_width);
  const std::int32_t bottom = std::clamp(source.bottom, top, picture_height);
  if (right <= left || bottom <= top || width <= 0 || height <= 0) {
    out->Fill(0);
    return out;
  }
  // Computed in 64 bits so that row offsets of large pictures cannot overflow.
  const std::int64_t pitch = std::int64_t{picture_width} * 4;
  // Sample centres mapped through 16.16 fixed point; edges repeat the outermost pixels.
  const std::int64_t step_x = (std::int64_t{right - left} << 16) / width;
  const std::int64_t step_y = (std::int64_t{bottom - top} << 16) / height;
  for (std::int32_t y = 0; y < height; ++y) {
    // Centre of output row y in source coordinates, minus half a pixel so the sample lies between
    // pixel centres; clamped to the first and last source rows so the edges repeat.
    const std::int64_t fy = std::clamp<std::int64_t>((std::int64_t{top} << 16) + step_y * y + step_y / 2 - 32768,
                                                     std::int64_t{top} << 16, std::int64_t{bottom - 1} << 16);
    // y1 stops at the last row, so the bottom output rows blend that row with itself.
    const std::int32_t y0 = static_cast<std::int32_t>(fy >> 16), y1 = std::min(y0 + 1, bottom - 1);
    // The fraction is cut to 8 bits (0 to 255), so each product below stays within 32 bits.
    const std::uint32_t wy = static_cast<std::uint32_t>(fy & 0xFFFF) >> 8;
    const std::uint8_t* row0 = bgrx + y0 * pitch;
    const std::uint8_t* row1 = bgrx + y1 * pitch;
    std::uint8_t* target = out->PixelAddress(0, y);
    for (std::int32_t x = 0; x < width; ++x) {
      // Same mapping as the rows. With step 32768 and left 0, x=0 gives -16384, which is clamped
      // to 0 (weight 0); x=1 gives 16384, that is x0=0 with wx=64, a quarter of the way to x1.
      const std::int64_t fx = std::clamp<std::int64_t>((std::int64_t{left} << 16) + step_x * x + step_x / 2 - 32768,
                                                       std::int64_t{left} << 16, std::int64_t{right - 1} << 16);
      const std::int32_t x0 = static_cast<std::int32_t>(fx >> 16), x1 = std::min(x0 + 1, right - 1);
      const std::uint32_t wx = static_cast<std::uint32_t>(fx & 0xFFFF) >> 8;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t top_mix = row0[x0 * 4 + c] * (256 - wx) + row0[x1 * 4 + c] * wx;
        const std::uint32_t bottom_mix = row1[x0 * 4 + c] * (256 - wx) + row1[x1 * 4 + c] * wx;
        // Each mix is at most 255*256; mixing the two rows multiplies by 256 again, so one shift
        // by 16 undoes both weights, and adding 32768 rounds to nearest.
        target[x * 4 + c] = static_cast<std::uint8_t>((top_mix * (256 - wy) + bottom_mix * wy + 32768) >> 16);
      }
      // Only the B, G and R bytes are sampled; the fourth byte is always written as 0.
      target[x * 4 + 3] = 0;
    }
  }
  return out;
}

bool MovieLayers::Refresh(media::TKestMediaLibrary& library) {
  const std::vector<media::TKestMediaLibrary::OverlayView> views = library.VisibleOverlays();
  // A different count already means a layer came or went; equal counts with a new handle are
  // caught below.
  bool changed = views.size() != shown_.size();
  std::map<media::MediaHandle, Shown> next;
  for (const media::TKestMediaLibrary::OverlayView& view : views) {
    const auto old = shown_.find(view.handle);
    // An unchanged overlay moves its scaled picture into the new map instead of scaling again.
    if (old != shown_.end() && old->second.view.serial == view.serial && old->second.view.source == view.source &&
        old->second.view.dest == view.dest) {
      next.emplace(view.handle, std::move(old->second));
      continue;
    }
    changed = true;
    Shown shown{view, nullptr};
    // The picture is scaled only when its buffer holds width*height*4 bytes; otherwise the entry
    // keeps a null picture, which Layers skips.
    if (view.picture && view.picture->size() >= static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height) * 4)
      shown.picture = ScaleBilinear(view.picture->data(), view.width, view.height, view.source,
                                    view.dest.right - view.dest.left, view.dest.bottom - view.dest.top);
    next.emplace(view.handle, std::move(shown));
  }
  // Handles that are no longer visible drop out here, together with their pictures.
  shown_ = std::move(next);
  return changed;
}

std::vector<WindowPicture::Layer> MovieLayers::Layers() const {
  std::vector<WindowPicture::Layer> layers;
  for (const auto& [handle, shown] : shown_)
    if (shown.picture) layers.push_back({{shown.view.dest.left, shown.view.dest.top}, shown.picture});
  return layers;
}

}  // namespace kest::shell
