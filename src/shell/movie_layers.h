#pragma once
// The overlay movies as the window shows them: each visible overlay movie of the media library,
// its part of the picture scaled bilinearly to its place on the output, laid over the scene in
// the window's picture (never drawn into the scene surface). A layer is scaled again only when
// its picture or its place changed.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "media/media_library.h"
#include "shell/window_picture.h"

namespace kest::shell {

// `source` (in the picture's pixels, clipped to it) of a B, G, R, X picture, scaled bilinearly
// to `width` x `height`.
std::unique_ptr<TDIBX> ScaleBilinear(const std::uint8_t* bgrx, std::int32_t picture_width, std::int32_t picture_height,
                                     const media::TKestMediaLibrary::VideoRect& source, std::int32_t width,
                                     std::int32_t height);

class MovieLayers {
 public:
  // Takes the library's overlays now; answers whether any layer changed.
  bool Refresh(media::TKestMediaLibrary& library);
  std::vector<WindowPicture::Layer> Layers() const;

 private:
  struct Shown {
    media::TKestMediaLibrary::OverlayView view;
    std::shared_ptr<TDIBX> picture;
  };
  std::map<media::MediaHandle, Shown> shown_;
};

}  // namespace kest::shell
