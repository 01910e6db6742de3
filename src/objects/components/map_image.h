#pragma once
// TKestMapImage (LT_MAPIMG): a picture whose named regions (a region file, PR_MAPSOURCE) are the
// choices. The pointer over a region shows the hover picture (PR_HOVERSOURCE) inside that region
// only; a left click on it, or Enter and Space, choose it; the arrow keys walk the regions in
// file order, wrapping. With PR_AUTOSCRAP a choice closes the image (CloseState 100, then 101,
// then destroyed once none of its events waits); with PR_RCLICKSCRAP a right click closes it and
// clears the choice. The image draws unscaled: it has no zoom, flip or angle. Both pictures play
// all their frames, looping (not while PR_ANIPAUSED); a new hover starts the hover picture from
// its first frame. PR_BRIGHTNESS lightens or darkens both. The hover picture's own mask (its
// keyed-out pixels) is kept within the region.

#include <memory>
#include <string>
#include <vector>

#include "images/region_file.h"
#include "objects/components/images.h"
#include "objects/object.h"
#include "render/dibx.h"

namespace kest {

class TKestMapImage : public TKestControl {
 public:
  explicit TKestMapImage(TKestBaseList& owner);
  ~TKestMapImage() override;

  bool IsBusy() const override { return busy_; }
  bool Update(std::int32_t frame_time) override;
  bool RightClickClose() override;
  void MouseMove() override;
  void MouseOut(TKestControl* next) override;
  void LBtnDown() override;
  void KeyRepeat() override;
  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  const std::vector<NamedRegion>& Regions() const { return regions_; }
  std::int32_t HoverRegion() const { return hover_; }
  std::int32_t CloseState() const { return close_state_; }
  // MenuClose: busy, and closing from the next update.
  void RequestClose();

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  void SetSource(const std::string& name);
  void SetHoverSource(const std::string& name);
  void SetMapSource(const std::string& name);
  void SetHover(std::int32_t region);
  std::int32_t RegionAtPointer();
  void Choose(std::int32_t region);
  Rect RegionScreenBox(std::int32_t region) const;
  TDIBX* RegionMask(std::int32_t region);
  // The region's mask with the hover frame's own mask taken out (the region's alone when the
  // frame has none).
  TCustomDIBX* HoverMask(std::int32_t region, std::int32_t frame);
  TCustomDIBX* Shown(TKestImageList& pictures, std::int32_t frame);
  // Steps a looping picture by the frame time: whether its frame changed.
  static bool Step(TKestImageList& pictures, std::int32_t& frame, std::int32_t& time_left, std::int32_t frame_time);

  std::string source_, hover_source_, map_source_;
  TKestImageList pictures_, hover_pictures_;
  std::vector<NamedRegion> regions_;
  // One 8-bit mask of the picture's size per region, made when the region is first shown.
  std::vector<std::unique_ptr<TDIBX>> masks_;
  std::unique_ptr<TDIBX> hover_mask_;  // the last combined mask, for hover_mask_key_
  std::pair<std::int32_t, std::int32_t> hover_mask_key_{-1, -1};  // region, hover frame
  std::int32_t frame_ = 0, time_left_ = 0, hover_frame_ = 0, hover_time_left_ = 0;
  std::int32_t hover_ = -1;
  std::int32_t close_state_ = 0;  // 0 normal, 100 close requested, 101 closing
  std::int32_t alpha_ = 255, brightness_ = 0;
  bool busy_ = false;
};

}  // namespace kest
