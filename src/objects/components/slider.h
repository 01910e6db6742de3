#pragma once
// TKestSlider and TKestScrollbar: a value between PR_MIN and PR_MAX shown by a thumb on a track
// between two buttons, all drawn from pictures of the image cache. The track picture holds two
// cells (the plain track, then the filled part), the thumb picture three (normal, hover,
// pressed), the button picture six (the first button's three states, then the second's).
//
// A slider's thumb centre travels the whole track (a vertical slider's rises as the value
// grows); a scroll bar's thumb moves inside the track (a vertical one's descends). The mouse
// drags the thumb, holds a button (a step at once, after 300 ms, then every 50 ms), and on the
// track either jumps (a slider) or pages by PR_LARGECHANGE while held before or after the thumb
// (a scroll bar). Every change queues PR_ONNOTIFY with the new value.

#include <array>
#include <cstdint>
#include <string>

#include "objects/components/cell_picture.h"
#include "objects/object.h"

namespace kest {

class TKestSlider : public TKestControl {
 public:
  enum Part : std::int32_t { kNoPart = 0, kTrack, kThumb, kFirstButton, kSecondButton };
  enum Drag : std::int32_t { kNoDrag = 0, kThumbDrag = 1, kFirstHeld = 2, kSecondHeld = 3, kBeforeThumb = 4, kAfterThumb = 5 };
  struct Parts {
    Rect track, thumb, first, second;
  };

  explicit TKestSlider(TKestBaseList& owner, std::uint8_t kind = LT_SLIDER);
  ~TKestSlider() override;

  bool IsScrollbar() const { return GetCompoType() == LT_SCROLLBAR; }
  bool Vertical() const { return orientation_ != 0; }
  // PR_VALUE as read: the stored value limited to PR_MIN..PR_MAX (PR_MIN for an empty range).
  std::int32_t Value() const;
  std::int32_t StoredValue() const { return value_; }
  std::int32_t ThumbPos() const { return thumb_pos_; }
  std::int32_t ThumbState() const { return thumb_state_; }
  std::int32_t ButtonState(int which) const { return button_state_[static_cast<std::size_t>(which & 1)]; }
  std::int32_t DragMode() const { return drag_mode_; }
  // The track's length along the orientation, and the thumb's.
  std::int32_t TrackLength() const { return Vertical() ? track_h_ : track_w_; }
  std::int32_t ThumbLength() const { return Vertical() ? thumb_h_ : thumb_w_; }
  // The part rectangles on the screen.
  Parts GetParts() const;
  // The part under a screen point, by the masks.
  Part PartAt(std::int64_t x, std::int64_t y);

  TKestControl* HitTest(std::int64_t x, std::int64_t y, MouseModes modes) override;
  bool Update(std::int32_t frame_time) override;
  void LBtnDown() override;
  void LBtnUp() override;
  void MouseMove() override;
  void MouseOut(TKestControl* next) override;
  void KeyRepeat() override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  std::int64_t Range() const { return std::int64_t{max_} - min_; }
  // The distance the thumb travels: the track, less the thumb on a scroll bar.
  std::int64_t Travel() const;
  // One value step: limited, stored and announced when it differs from the value as read.
  void StepTo(std::int64_t value);
  void StepBy(std::int64_t delta) { StepTo(std::int64_t{Value()} + delta); }
  // The value for a thumb offset along the track (a slider's measured upward when vertical).
  void SetFromPointer();
  void RecomputeSizes();
  void RecomputeThumb();
  void SetHoverStates();
  void ClearHoverStates();
  // Whether a screen point, or the pointer, is on a part (by its picture's mask).
  bool On(Part part, const Parts& parts, std::int64_t x, std::int64_t y);
  bool PointerOn(Part part, const Parts& parts);
  std::int64_t PointerAlong() const;
  bool TakesMouse() const;
  void SetPicture(TCellPicture& picture, const std::string& name);
  void SetState(std::int32_t& field, std::int32_t value);

  TCellPicture track_{2}, thumb_{3}, buttons_{6};
  std::int32_t min_ = 0, max_ = 100, value_ = 0;
  std::int32_t alpha_ = 255;
  std::uint8_t orientation_ = 0;
  std::int32_t track_w_ = 0, track_h_ = 0, thumb_w_ = 0, thumb_h_ = 0, button_w_ = 0, button_h_ = 0;
  std::int32_t thumb_pos_ = 0;
  std::int32_t thumb_state_ = 0;
  std::array<std::int32_t, 2> button_state_{0, 0};
  std::int64_t drag_offset_ = 0;
  std::int32_t repeat_timer_ = 0;
  bool track_pressed_ = false;
  std::int32_t small_change_ = 1;
  std::int32_t large_change_ = 10;
  bool capture_mask_ = false;
  std::int32_t bar_size_ = 0;
  std::int32_t drag_mode_ = kNoDrag;
};

class TKestScrollbar : public TKestSlider {
 public:
  explicit TKestScrollbar(TKestBaseList& owner) : TKestSlider(owner, LT_SCROLLBAR) {}
};

}  // namespace kest
