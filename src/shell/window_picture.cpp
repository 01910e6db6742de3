/*
 * Composes the main window's picture in a 32-bit surface of the window's client size, from bottom
 * to top: a kept copy of the scene at panel_top_, the layers, the strip, the notice and the
 * overlay. Every change goes through Compose, which redraws a rectangle from all of these and
 * queues it in pending_; Flush hands the queue to the presenter or the display and clears it.
 * UpdateScene, SetStrip, SetLayers, ShowPlaced and Flush first call FollowDisplay, which resizes
 * and recomposes everything when the client size or the panel's top has changed.
 */
#include "shell/window_picture.h"

#include <algorithm>
#include <cstring>

namespace kest::shell {

platform::SurfaceView ViewOf(TCustomDIBX& surface) {
  // An empty surface gives a default view instead of a pixel address.
  if (surface.Width() <= 0 || surface.Height() <= 0) return {};
  return {surface.PixelAddress(0, 0), surface.Pitch(), {surface.Width(), surface.Height()}};
}

namespace {

Rect ToRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
platform::Rect ToPlatform(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A copy of a surface (any depth is drawn into a 32-bit one).
std::unique_ptr<TDIBX> CopyOf(TCustomDIBX& source) {
  auto copy = std::make_unique<TDIBX>(source.Width(), source.Height(), 32);
  copy->Draw(0, 0, source, {0, 0, source.Width(), source.Height()});
  return copy;
}

}  // namespace

WindowPicture::WindowPicture(platform::Display& display, Presenter present)
    : display_(display), present_(std::move(present)) {
  const platform::Size scene = display.SceneSize();
  scene_.SetSize(scene.width, scene.height, 32);
  // The kept scene starts black, so the panel shows black until the first UpdateScene.
  scene_.Fill(0);
  FollowDisplay();
}

void WindowPicture::FollowDisplay() {
  const platform::Size client = display_.ClientSize();
  if (client.width == picture_.Width() && client.height == picture_.Height() && panel_top_ == display_.PanelTop())
    return;
  panel_top_ = display_.PanelTop();
  picture_.SetSize(client.width, client.height, 32);
  // The queued rectangles are dropped, since the full composition below covers them at the new
  // size.
  pending_.clear();
  Compose({0, 0, client.width, client.height});
}

void WindowPicture::UpdateScene(const platform::SurfaceView& scene, std::span<const platform::Rect> changed) {
  FollowDisplay();
  if (scene.pixels == nullptr) return;
  // Only what both the incoming scene and the kept copy cover is copied: a 640x480 scene into an
  // 800x600 copy copies at most 640x480.
  const Rect bounds = Intersect({0, 0, scene.size.width, scene.size.height}, {0, 0, scene_.Width(), scene_.Height()});
  for (const platform::Rect& r : changed) {
    const Rect area = Intersect(ToRect(r), bounds);
    if (area.IsEmpty()) continue;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      // Rows are copied at 4 bytes a pixel, so the incoming view must be 32-bit.
      std::memcpy(scene_.PixelAddress(area.left, y), scene.Row(y) + std::ptrdiff_t{area.left} * 4,
                  static_cast<std::size_t>(area.Width()) * 4);
    }
    // Scene coordinates move down by panel_top_ into picture coordinates.
    Compose(Offset(area, 0, panel_top_));
  }
}

void WindowPicture::SetStrip(TCustomDIBX* strip) {
  FollowDisplay();
  // The old strip's area is composed again, so a smaller or removed strip leaves no stale pixels.
  const Rect old = strip_ ? Rect{0, 0, strip_->Width(), strip_->Height()} : Rect{};
  if (strip) {
    strip_ = CopyOf(*strip);
  } else {
    strip_.reset();
  }
  if (!old.IsEmpty()) Compose(old);
  if (strip_) Compose({0, 0, strip_->Width(), strip_->Height()});
}

void WindowPicture::SetLayers(std::vector<Layer> layers) {
  FollowDisplay();
  const auto area_of = [this](const Layer& layer) {
    // Layer positions are scene coordinates, so panel_top_ is added to place them in the picture.
    return Rect{layer.at.x, layer.at.y + panel_top_, layer.at.x + layer.picture->Width(),
                layer.at.y + panel_top_ + layer.picture->Height()};
  };
  std::vector<Rect> areas;
  // The old layers' areas are composed as well as the new ones', so where a layer went away the
  // scene shows again.
  for (const Layer& layer : layers_) areas.push_back(area_of(layer));
  layers_ = std::move(layers);
  for (const Layer& layer : layers_) areas.push_back(area_of(layer));
  for (const Rect& area : areas) Compose(area);
}

Rect WindowPicture::Placed::Area() const {
  return picture ? Rect{at.x, at.y, at.x + picture->Width(), at.y + picture->Height()} : Rect{};
}

void WindowPicture::ShowPlaced(Placed& placed, TCustomDIBX& picture, platform::Point at) {
  FollowDisplay();
  // Hiding first composes the old area again, so a moved picture leaves nothing behind.
  HidePlaced(placed);
  placed.picture = CopyOf(picture);
  placed.at = at;
  Compose(placed.Area());
}

void WindowPicture::HidePlaced(Placed& placed) {
  if (!placed.picture) return;
  const Rect area = placed.Area();
  placed.picture.reset();
  Compose(area);
}

void WindowPicture::CopyInto(const Rect& area, TDIBX& from, std::int32_t from_left, std::int32_t from_top) {
  const Rect placed{from_left, from_top, from_left + from.Width(), from_top + from.Height()};
  const Rect part = Intersect(area, placed);
  if (part.IsEmpty()) return;
  picture_.Draw(part.left, part.top, from, Offset(part, -from_left, -from_top));
}

void WindowPicture::Compose(const Rect& wanted) {
  const Rect area = Intersect(wanted, {0, 0, picture_.Width(), picture_.Height()});
  if (area.IsEmpty()) return;
  // Row by row: the scene's pixels where the panel is, black elsewhere (32-bit rows copy as
  // bytes); then the strip and the box over them where they reach.
  const Rect panel{0, panel_top_, scene_.Width(), panel_top_ + scene_.Height()};
  const Rect from_scene = Intersect(area, panel);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::uint8_t* row = picture_.PixelAddress(area.left, y);
    // In rows the panel covers, the left margin, the scene's row and the right margin are written
    // in turn: with area 0 to 800 and panel 0 to 640, 640 pixels come from the scene and 160 are
    // zeroed.
    if (y >= from_scene.top && y < from_scene.bottom && !from_scene.IsEmpty()) {
      std::memset(row, 0, static_cast<std::size_t>(from_scene.left - area.left) * 4);
      std::memcpy(picture_.PixelAddress(from_scene.left, y), scene_.PixelAddress(from_scene.left, y - panel_top_),
                  static_cast<std::size_t>(from_scene.Width()) * 4);
      std::memset(picture_.PixelAddress(from_scene.right, y), 0, static_cast<std::size_t>(area.right - from_scene.right) * 4);
    } else {
      std::memset(row, 0, static_cast<std::size_t>(area.Width()) * 4);
    }
  }
  // The layers lie over the scene only, never over the dock.
  const Rect scene_area = Intersect(area, panel);
  if (!scene_area.IsEmpty())
    for (const Layer& layer : layers_)
      CopyInto(scene_area, *layer.picture, layer.at.x, layer.at.y + panel_top_);
  if (strip_) CopyInto(area, *strip_, 0, 0);
  // The notice is drawn before the overlay, so a dialog covers the notice.
  for (const Placed* placed : {&notice_, &overlay_})
    if (placed->picture) CopyInto(area, *placed->picture, placed->at.x, placed->at.y);
  pending_.push_back(ToPlatform(area));
}

bool WindowPicture::Flush() {
  FollowDisplay();
  if (pending_.empty()) return false;
  const platform::SurfaceView view = ViewOf(picture_);
  // A presenter given at construction takes the place of the display's own Present.
  const bool presented = present_ ? present_(view, pending_) : display_.Present(view, pending_);
  pending_.clear();
  return presented;
}

platform::Image WindowPicture::Capture() { return ImageOf(picture_); }

platform::Image ImageOf(TCustomDIBX& surface) {
  platform::Image image{{surface.Width(), surface.Height()}, {}};
  // Rows are packed without padding: a 640x480 surface gives 1228800 bytes.
  image.bgrx.resize(static_cast<std::size_t>(surface.Width()) * surface.Height() * 4);
  for (std::int32_t y = 0; y < surface.Height(); ++y) {
    std::memcpy(image.bgrx.data() + static_cast<std::size_t>(y) * surface.Width() * 4, surface.PixelAddress(0, y),
                static_cast<std::size_t>(surface.Width()) * 4);
  }
  return image;
}

}  // namespace kest::shell
