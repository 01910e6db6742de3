/*
 * Shows a looping picture whose regions, read from a region file, are choices picked by pointer or
 * keys. SetMapSource fills the regions; SetSource loads the picture, sizes the object and resets
 * the per-region masks, which RegionMask later builds lazily at the picture's size. HoverMask
 * multiplies a region mask by the hover frame's own mask and caches the result by region and
 * frame. Pointer and key handlers all go through SetHover, which raises the out and in events and
 * marks both boxes dirty, and through Choose, which reports the choice and may start the close.
 * Update steps both animations and moves the close state from 100 to 101 and then ends the object.
 */
#include "objects/components/map_image.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "images/zelk_cache.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/conversions.h"
#include "render/surface.h"
#include "vfs/file_manager.h"

namespace kest {

namespace {
TCustomDIBX* FirstFrame(TKestImageList& pictures) { return pictures.Valid(0) ? pictures.At(0).Shown(0) : nullptr; }
// A negative delay counts as 0; without a valid first picture the delay is 0.
std::int32_t FirstDelay(TKestImageList& pictures) { return pictures.Valid(0) ? std::max(pictures.At(0).Delay(), 0) : 0; }
}  // namespace

TKestMapImage::TKestMapImage(TKestBaseList& owner) : TKestControl(owner, LT_MAPIMG) {}
TKestMapImage::~TKestMapImage() = default;

void TKestMapImage::SetSource(const std::string& name) {
  // Invalidate runs once at the old size and once at the new one.
  Invalidate();
  source_ = name;
  pictures_.Clear();
  if (!name.empty()) pictures_.Load(Owner(), Id(), name);
  TCustomDIBX* frame = FirstFrame(pictures_);
  SetWidth(frame ? frame->Width() : 0);
  SetHeight(frame ? frame->Height() : 0);
  masks_.clear();  // the masks take the picture's size
  masks_.resize(regions_.size());
  // The cached combined hover mask depends on the picture's size, so it is dropped.
  hover_mask_key_ = {-1, -1};
  frame_ = 0;
  // A new picture restarts its animation from frame 0.
  time_left_ = FirstDelay(pictures_);
  Invalidate();
}

void TKestMapImage::SetHoverSource(const std::string& name) {
  hover_source_ = name;
  hover_pictures_.Clear();
  if (!name.empty()) hover_pictures_.Load(Owner(), Id(), name);
  // The hover picture restarts from frame 0 and drops the combined mask that was built from its
  // old frames.
  hover_mask_key_ = {-1, -1};
  hover_frame_ = 0;
  hover_time_left_ = FirstDelay(hover_pictures_);
  Invalidate();
}

void TKestMapImage::SetMapSource(const std::string& name) {
  map_source_ = name;
  regions_.clear();
  masks_.clear();
  hover_mask_key_ = {-1, -1};
  // Old region indices mean nothing now, so the hover is cleared without raising PR_ONMAPOUT.
  hover_ = -1;
  Invalidate();
  TZelkCollection* cache = Owner().ImageCache();
  // A missing region file leaves the image without choices, silently.
  if (name.empty() || cache == nullptr || !cache->Files().Exists(name)) return;
  try {
    // A KestError thrown while reading is caught below and noted; the regions then stay empty.
    RegionFile file = ReadRegionFile(cache->Files().ReadFile(name), name);
    // A damaged file keeps the regions before the damage, and says once what was wrong.
    if (!file.error.empty()) Owner().Note(file.error);
    regions_ = std::move(file.regions);
  } catch (const KestError& error) {
    Owner().Note(ErrorText(error));
  }
  // One empty mask slot per region; RegionMask fills them on first use.
  masks_.resize(regions_.size());
}

Rect TKestMapImage::RegionScreenBox(std::int32_t region) const {
  if (region < 0 || region >= static_cast<std::int32_t>(regions_.size())) return {};
  const Rect box = regions_[static_cast<std::size_t>(region)].region.Bounds();
  const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
  // Clamping to half the 32-bit range keeps box edges and their differences inside int32.
  const auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {clamp(left + box.left), clamp(top + box.top), clamp(left + box.right), clamp(top + box.bottom)};
}

void TKestMapImage::SetHover(std::int32_t region) {
  // Setting the region already hovered raises no events.
  if (region == hover_) return;
  TKestBase* base = GetBase();
  const auto args = [&](std::int32_t i) {
    return std::vector<std::string>{regions_[static_cast<std::size_t>(i)].name, IntToText(i)};
  };
  if (hover_ >= 0) {
    // The out event is queued before the in event, and the old region's box is marked dirty so the
    // hover picture is cleared there.
    RaiseEvent(PR_ONMAPOUT, args(hover_), Duplicates::Queue);
    if (base) base->AddDirtyRect(RegionScreenBox(hover_));
  }
  hover_ = region;
  // The hover picture starts again from its first frame.
  hover_frame_ = 0;
  hover_time_left_ = FirstDelay(hover_pictures_);
  if (hover_ >= 0) {
    if (base) base->AddDirtyRect(RegionScreenBox(hover_));
    RaiseEvent(PR_ONMAPIN, args(hover_), Duplicates::Queue);
  }
}

void TKestMapImage::Choose(std::int32_t region) {
  // A busy (closing) image ignores every choice, and out-of-range indices are ignored too.
  if (region < 0 || region >= static_cast<std::int32_t>(regions_.size()) || busy_) return;
  const std::string& name = regions_[static_cast<std::size_t>(region)].name;
  Owner().ReportSelection(name, region);
  RaiseEvent(PR_ONSELECT, {name, IntToText(region)}, Duplicates::Skip);
  // With PR_AUTOSCRAP the choice also starts the close.
  if (AutoScrap()) RequestClose();
}

void TKestMapImage::RequestClose() {
  busy_ = true;
  // A close already at 101 is not set back to 100.
  if (close_state_ == 0) close_state_ = 100;
}

std::int32_t TKestMapImage::RegionAtPointer() {
  TKestBase* base = GetBase();
  if (base == nullptr) return -1;
  const std::int64_t x = base->PointerX() - GetScreenLeft(), y = base->PointerY() - GetScreenTop();
  // A pointer offset outside int32 cannot lie in any region.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return -1;
  // Where regions overlap, the first in file order wins.
  for (std::size_t i = 0; i < regions_.size(); ++i)
    if (regions_[i].region.Contains(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) return static_cast<std::int32_t>(i);
  return -1;
}

void TKestMapImage::MouseMove() {
  if (!busy_) SetHover(RegionAtPointer());
  TKestControl::MouseMove();
}

void TKestMapImage::MouseOut(TKestControl* next) {
  if (!busy_) SetHover(-1);
  TKestControl::MouseOut(next);
}

void TKestMapImage::LBtnDown() {
  // The left button counts unless IgnoreMouse is something other than IM_NONE or IM_RCLICK.
  const bool takes_left = IgnoreMouse() == IM_NONE || IgnoreMouse() == IM_RCLICK;
  // A click moves the pointer in the same frame: the region under it is the one chosen.
  if (!busy_) SetHover(RegionAtPointer());
  // The hover follows the pointer even while paused; only the choice waits for the pause to end.
  if (!busy_ && takes_left && !IsPaused() && hover_ >= 0) Choose(hover_);
  TKestControl::LBtnDown();
}

bool TKestMapImage::RightClickClose() {
  // Returns whether the right click closed the image: never while busy, and only when IgnoreMouse
  // is IM_NONE or IM_LCLICK.
  if (busy_ || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_LCLICK)) return false;
  // An empty name with index -1 reports that nothing was chosen.
  Owner().ReportSelection("", -1);
  RequestClose();
  return true;
}

void TKestMapImage::KeyRepeat() {
  if (!busy_ && !IsPaused() && !regions_.empty()) {
    const auto count = static_cast<std::int32_t>(regions_.size());
    // Left and Up step back, Right and Down forward, wrapping; from no region the first or last.
    for (const std::uint8_t key : {std::uint8_t{37}, std::uint8_t{38}, std::uint8_t{39}, std::uint8_t{40}}) {
      // A key pressed and released within one frame still counts as pressed.
      if (!Owner().KeyPressedOrRepeated(key) && !Owner().KeyPressed(key)) continue;
      const bool back = key == 37 || key == 38;
      // Adding count - 1 modulo count steps back without going negative: with 5 regions, back from
      // 0 gives 4 and forward from 4 gives 0.
      const std::int32_t next = hover_ < 0 ? (back ? count - 1 : 0) : (hover_ + (back ? count - 1 : 1)) % count;
      SetHover(next);
    }
    // Enter (13) or Space (32) choose the hovered region, after the arrow keys have moved it
    // within the same update.
    if ((Owner().KeyPressed(13) || Owner().KeyPressed(32)) && hover_ >= 0) Choose(hover_);
  }
  TKestControl::KeyRepeat();
}

bool TKestMapImage::Step(TKestImageList& pictures, std::int32_t& frame, std::int32_t& time_left, std::int32_t frame_time) {
  const auto count = static_cast<std::int32_t>(pictures.Count());
  // An empty or single-frame picture never advances.
  if (count < 2) return false;
  time_left -= std::max(frame_time, 0);
  bool changed = false;
  // At most one pass of the frames per update, so delays of 0 cannot hold the loop.
  for (std::int32_t steps = 0; time_left < 1 && steps < count; ++steps) {
    frame = (frame + 1) % count;
    // Example: 10 ms left and a frame time of 25 leave -15; a next delay of 40 brings it to 25 and
    // the frame changes.
    time_left += std::max(pictures.At(frame).Delay(), 0);
    changed = true;
  }
  // Time left never stays negative, even after a whole pass over zero delays.
  time_left = std::max(time_left, 0);
  return changed;
}

bool TKestMapImage::Update(std::int32_t frame_time) {
  // PR_ANIPAUSED stops both animations, but the close still goes on.
  if (!AsBool(ReadProperty(PR_ANIPAUSED).value_or(false))) {
    if (Step(pictures_, frame_, time_left_, frame_time)) Invalidate();
    // A new hover frame only dirties the hovered region's box, since that is the only place it
    // shows.
    if (Step(hover_pictures_, hover_frame_, hover_time_left_, frame_time) && hover_ >= 0)
      if (TKestBase* base = GetBase()) base->AddDirtyRect(RegionScreenBox(hover_));
  }
  // A requested close becomes 101 on the next update, which also sets busy again.
  if (close_state_ == 100) {
    busy_ = true;
    close_state_ = 101;
  } else if (close_state_ == 101) {
    // Gone once nothing of it waits: a choice made just before the close still runs.
    if (!HasWaitingEvent(PR_ONSELECT)) return true;
  }
  return TKestControl::Update(frame_time);
}

TDIBX* TKestMapImage::RegionMask(std::int32_t region) {
  // No mask exists for an out-of-range region or before a picture has given the object a size.
  if (region < 0 || region >= static_cast<std::int32_t>(regions_.size()) || Width() <= 0 || Height() <= 0) return nullptr;
  // Resizing keeps masks_ in step with regions_ even if their counts have drifted apart.
  masks_.resize(regions_.size());
  std::unique_ptr<TDIBX>& mask = masks_[static_cast<std::size_t>(region)];
  // The mask is rebuilt whenever the picture's size has changed since it was made.
  if (!mask || mask->Width() != Width() || mask->Height() != Height()) {
    mask = std::make_unique<TDIBX>(Width(), Height(), 8);
    // Rasterized into a packed byte buffer, then copied row by row through PixelAddress into the
    // surface.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()));
    regions_[static_cast<std::size_t>(region)].region.RasterizeMask({bits.data(), Width(), Height()}, {0, 0});
    for (std::int32_t y = 0; y < Height(); ++y)
      std::memcpy(mask->PixelAddress(0, y), bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()),
                  static_cast<std::size_t>(Width()));
  }
  return mask.get();
}

TCustomDIBX* TKestMapImage::Shown(TKestImageList& pictures, std::int32_t frame) {
  return pictures.Valid(frame) ? pictures.At(frame).Shown(brightness_) : nullptr;
}

TCustomDIBX* TKestMapImage::HoverMask(std::int32_t region, std::int32_t frame) {
  TDIBX* area = RegionMask(region);
  TCustomDIBX* own = hover_pictures_.Valid(frame) ? hover_pictures_.At(frame).Mask() : nullptr;
  // Without a hover frame mask the region mask is used alone; without a region mask the result is
  // null.
  if (area == nullptr || own == nullptr) return area;
  // The cached combined mask is reused while the region and frame stay the same.
  if (hover_mask_ && hover_mask_key_ == std::pair{region, frame}) return hover_mask_.get();
  hover_mask_ = std::make_unique<TDIBX>(area->Width(), area->Height(), 8);
  // Only the overlap of the two masks can be nonzero; pixels beyond the hover mask's extent are 0.
  const std::int32_t w = std::min(area->Width(), own->Width()), h = std::min(area->Height(), own->Height());
  for (std::int32_t y = 0; y < area->Height(); ++y) {
    std::uint8_t* out = hover_mask_->PixelAddress(0, y);
    const std::uint8_t* in = area->PixelAddress(0, y);
    const std::uint8_t* keep = y < h ? own->PixelAddress(0, y) : nullptr;
    for (std::int32_t x = 0; x < area->Width(); ++x)
      out[x] = keep && x < w ? static_cast<std::uint8_t>(in[x] * keep[x] / 255) : 0;
  }
  hover_mask_key_ = {region, frame};
  return hover_mask_.get();
}

void TKestMapImage::PaintSelf(TCustomDIBX& target) {
  const Rect r = GetScreenRect();
  TCustomDIBX* base = Shown(pictures_, frame_);
  // At alpha 0 or less neither the picture nor the hover picture is drawn.
  if (base == nullptr || alpha_ <= 0) return;
  const Rect whole{0, 0, base->Width(), base->Height()};
  if (alpha_ >= 255) target.Draw(r.left, r.top, *base, whole, Flip::None, Keyed::Yes);
  else target.DrawAlpha(r.left, r.top, *base, whole, alpha_, Flip::None, Keyed::Yes);
  TCustomDIBX* hover = Shown(hover_pictures_, hover_frame_);
  // With no hover (-1), RegionMask returns null, so only the base picture is drawn.
  TCustomDIBX* mask = hover ? HoverMask(hover_, hover_frame_) : nullptr;
  if (mask == nullptr) return;
  // The hover picture shows only inside the hovered region.
  const Rect shown = Intersect(whole, Rect{0, 0, hover->Width(), hover->Height()});
  if (alpha_ >= 255) target.DrawMask(r.left, r.top, *hover, shown, *mask);
  else target.DrawMaskAlpha(r.left, r.top, *hover, shown, *mask, alpha_);
}

std::optional<PropValue> TKestMapImage::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_HOVERSOURCE: return hover_source_;
    case PR_MAPSOURCE: return map_source_;
    case PR_ALPHA: return alpha_;
    case PR_BRIGHTNESS: return brightness_;
    case PR_REPEAT: return true;  // both pictures loop
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestMapImage::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_HOVERSOURCE: SetHoverSource(AsStr(value)); return;
    case PR_MAPSOURCE: SetMapSource(AsStr(value)); return;
    case PR_ALPHA: alpha_ = AsInt(value); Invalidate(); return;
    // Brightness is held to -255..255 both here and on load.
    case PR_BRIGHTNESS: brightness_ = std::clamp(AsInt(value), -255, 255); Invalidate(); return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestMapImage::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  // These read stored values through TKestObject::ReadProperty, bypassing this class's overrides.
  const auto text = [this](std::uint8_t id) { return AsStr(TKestObject::ReadProperty(id).value_or(std::string())); };
  const auto flag = [this](std::uint8_t id) { return AsBool(TKestObject::ReadProperty(id).value_or(false)); };
  out.LString(source_);
  out.LString(hover_source_);
  out.LString(map_source_);
  out.I32(alpha_);
  out.I32(brightness_);
  out.LString(text(PR_ONMAPIN));
  out.LString(text(PR_ONMAPOUT));
  out.Bool(flag(PR_AUTOSCRAP));
  out.Bool(flag(PR_RCLICKSCRAP));
  // Streams of versions above 103 add the idle handler, the pause flag and the select handler, and
  // versions above 114 add the close state; LoadFromStream reads them in the same order.
  if (version > 103) {
    out.LString(text(PR_ONIDLE));
    out.Bool(flag(PR_PAUSED));
    out.LString(text(PR_ONSELECT));
  }
  if (version > 114) out.I32(close_state_);
}

void TKestMapImage::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string source = in.LString(), hover = in.LString(), map = in.LString();
  alpha_ = in.I32();
  brightness_ = std::clamp(in.I32(), -255, 255);
  stored_[PR_ONMAPIN] = in.LString();
  stored_[PR_ONMAPOUT] = in.LString();
  stored_[PR_AUTOSCRAP] = in.Bool();
  stored_[PR_RCLICKSCRAP] = in.Bool();
  if (version > 103) {
    stored_[PR_ONIDLE] = in.LString();
    stored_[PR_PAUSED] = in.Bool();
    stored_[PR_ONSELECT] = in.LString();
  }
  const std::int32_t state = version > 114 ? in.I32() : 0;
  // Only 100 or 101 are kept and anything else becomes 0; busy follows the close state.
  close_state_ = (state == 100 || state == 101) ? state : 0;
  busy_ = close_state_ != 0;
  // The setters reload the files, reset the hover and masks, and restart both animations.
  SetMapSource(map);
  SetSource(source);
  SetHoverSource(hover);
}

}  // namespace kest
