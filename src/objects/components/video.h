#pragma once
// TKestVideo (kind 16): plays a movie through a movie item of VideoMan, in one of two modes.
//   - Overlay (PR_OVERLAY, the default): the movie is not drawn into the scene. The object
//     hands the library the part of the picture to show and where (its screen rectangle, clipped
//     by its parent and its own clip, times SceneZoom / 100); the shell lays it over the scene
//     in the output, scaled bilinearly, while it is shown on the active screen.
//   - Surface: each new picture is copied into the object's own 32-bit surface, drawn as an
//     image (zoom, alpha, flips, rotation).
// A movie survives LP_STOP as an empty image; a finished fade-out destroys it. Toggling
// PR_OVERLAY reopens the movie in the other mode where it was. In a cabinet the movie pauses.
//
// Its part of a save (after the image's): PR_SOURCE; bytes PR_REPEAT, PR_AUTOSCRAP, PR_PAUSED;
// int32 PR_VOLUME, PR_BALANCE, PR_DELAY, the position; PlayMode byte; strings PR_ONPLAYEND,
// PR_ONIDLE; bytes PR_REWINDONLOAD (version > 107), PR_OVERLAY (version >= 112), PR_MUTEONLOAD
// (version > 128).

#include <memory>
#include <optional>
#include <string>

#include "media/managers.h"
#include "objects/components/custom_image.h"
#include "objects/components/media_settings.h"
#include "objects/components/mixer_fade.h"

namespace kest {

// The overlay's placement: the source rectangle in movie pixels and the destination on the
// output, or invisible.
struct OverlayPlacement {
  bool visible = false;
  media::TKestMediaLibrary::VideoRect source, dest;
};
struct OverlayInput {
  Rect screen;                    // the movie at its screen position, zoomed size (r)
  std::optional<Rect> parent_clip;  // the parent's ClipToSelf
  std::optional<Rect> own_clip;     // the movie's own clip rectangle
  std::int32_t zoom_x = 256, zoom_y = 256;
  std::int32_t source_width = 0, source_height = 0;
  bool shown = true;              // IsShownOnActiveScreen
  std::int32_t scene_zoom = 100;  // percent
};
OverlayPlacement PlaceOverlay(const OverlayInput& in);

class TKestVideo : public TKestCustomImage {
 public:
  explicit TKestVideo(TKestBaseList& owner);
  ~TKestVideo() override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  bool Update(std::int32_t frame_time) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  std::uint8_t GetPlayMode() const override { return play_mode_; }
  void SetPlayMode(std::uint8_t mode) override;
  void Play() override;
  void Created() override { SetPlayMode(settings_.delay != 0 ? LP_PLAYFADE : LP_PLAY); }

  void ReleaseSurfaces() override;
  void RestoreSurfaces() override;
  void EnterCabinet() override;
  void LeaveCabinet() override;
  void PositionChanged() override;

  // The open movie (none while a fade-out has taken it over).
  media::TVideoItem* Item() const;
  bool Overlay() const { return overlay_; }
  const TKestMixer* Fade() const { return fade_.get(); }

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  media::TVideoItem* FindItem(media::ItemId id) const;
  // The movie whose picture shows: the open one, else the one fading out.
  media::TVideoItem* ShownItem() const;
  void CloseItem(media::ItemId& id);
  void MakeSurface();
  // A new picture of the movie into the surface; false when there was none.
  bool CopyPicture();
  void DropSurface();
  void PlaceOverlay();
  std::int32_t Level() const;
  void StartFadeIn();
  bool AnyPause() const { return paused_ || ani_paused_; }
  std::int32_t Length() const;

  std::string source_;
  std::uint8_t play_mode_ = LP_STOP;
  media::ItemId item_ = 0;
  media::ItemId fading_item_ = 0;
  std::unique_ptr<TDIBX> movie_surface_;
  bool repeat_ = false;
  bool paused_ = false;
  TMediaSettings settings_;
  std::unique_ptr<TKestMixer> fade_;
  std::int32_t saved_position_ = 0;
  std::string on_idle_;
  bool overlay_ = true;
  std::uint32_t paint_check_time_ = 0;
};

}  // namespace kest
