/*
 * Implements a slider or scroll bar: a clamped integer value shown as a thumb on a track between
 * two buttons. RecomputeSizes takes cell sizes from the three pictures and sets the control's
 * size. RecomputeThumb turns the value into thumb_pos_, and GetParts builds every screen rectangle
 * from those numbers. Hit testing, painting and mouse handling all work on those rectangles. A
 * press sets drag_mode_. MouseMove then drags the thumb, while Update repeats held buttons or
 * paging. Every user change goes through StepTo, which clamps, stores, moves the thumb and queues
 * PR_ONNOTIFY. Load resets the interaction state and reloads the pictures before the size pass.
 */
#include "objects/components/slider.h"

#include <algorithm>

#include "core/arith.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/conversions.h"

namespace kest {

namespace {

// A held button or track steps again after this long, then at the interval.
constexpr std::int32_t kHoldDelay = 300;
constexpr std::int32_t kHoldInterval = 50;

// Windows virtual-key codes of the arrows.
constexpr std::uint8_t kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

// Right and bottom are excluded, so a rectangle of width w covers x from left to left + w - 1.
bool In(const Rect& r, std::int64_t x, std::int64_t y) { return x >= r.left && y >= r.top && x < r.right && y < r.bottom; }

// Gives a non-negative remainder even for negative a, for example FloorMod(-3, 10) = 7. A divisor
// of zero or less gives 0, so a track cell with no size maps every point to 0.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return b <= 0 ? 0 : ((a % b) + b) % b; }

}  // namespace

TKestSlider::TKestSlider(TKestBaseList& owner, std::uint8_t kind) : TKestControl(owner, kind) {}

TKestSlider::~TKestSlider() = default;

std::int32_t TKestSlider::Value() const {
  if (min_ > max_) return min_;  // an empty range reads its minimum
  return std::clamp(value_, min_, max_);
}

std::int64_t TKestSlider::Travel() const {
  // A scroll bar's thumb stays inside the track, so its travel is the track length less the
  // thumb's. A negative result, with the thumb longer than the track, counts as 0.
  const std::int64_t travel = IsScrollbar() ? std::int64_t{TrackLength()} - ThumbLength() : TrackLength();
  return std::max<std::int64_t>(travel, 0);
}

// The control is invalidated only on a real change, so repeated hover updates with the same state
// cause no repaint.
void TKestSlider::SetState(std::int32_t& field, std::int32_t value) {
  if (field == value) return;
  field = value;
  Invalidate();
}

// If min exceeds max, the call is ignored. The result is compared with the value as read, not the
// stored one. For example, with value_ 150 and max 100, a step to 120 clamps to 100, which equals
// Value(), so nothing is stored or announced.
void TKestSlider::StepTo(std::int64_t value) {
  if (Range() < 0) return;
  const auto next = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min_, max_));
  if (next == Value()) return;
  value_ = next;
  RecomputeThumb();
  // The event carries the new value as text, and a duplicate is queued rather than dropped.
  RaiseEvent(PR_ONNOTIFY, {IntToText(next)}, Duplicates::Queue);
}

// The thumb offset is (value - min) / range × travel, rounded half to even. For example, min 0,
// max 100, value 25 and travel 200 give 50. Value 1 of range 8 on travel 4 gives 0.5, which rounds
// to 0.
void TKestSlider::RecomputeThumb() {
  const std::int64_t range = Range();
  const std::int64_t travel = Travel();
  std::int32_t pos = 0;
  // A zero-length track, a scroll-bar track no longer than its thumb and an empty range all
  // leave the thumb at the start instead of dividing by zero.
  if (range > 0 && travel > 0)
    pos = Clamp32(static_cast<std::int64_t>(
        RoundHalfEven(static_cast<long double>(std::int64_t{Value()} - min_) / range * travel)));
  if (pos == thumb_pos_) return;
  // The control is invalidated before and after the move, so the old and the new thumb areas are
  // both repainted.
  Invalidate();
  thumb_pos_ = pos;
  Invalidate();
}

void TKestSlider::RecomputeSizes() {
  track_w_ = track_.CellWidth();
  track_h_ = track_.CellHeight();
  // A positive bar size replaces the track's length along the orientation. The cell's cross size
  // is kept.
  if (bar_size_ > 0) (Vertical() ? track_h_ : track_w_) = bar_size_;
  thumb_w_ = thumb_.CellWidth();
  thumb_h_ = thumb_.CellHeight();
  button_w_ = buttons_.CellWidth();
  button_h_ = buttons_.CellHeight();
  std::int64_t w = 0, h = 0;
  // A scroll bar's thumb lies inside the track and adds no length. A slider's thumb adds its whole
  // length, half past each end of the track.
  const std::int64_t thumb_w = IsScrollbar() ? 0 : thumb_w_, thumb_h = IsScrollbar() ? 0 : thumb_h_;
  // Without a track picture the control has zero size, whatever the thumb and button pictures
  // hold.
  if (!track_.Loaded()) {
    w = h = 0;
  } else if (!Vertical()) {
    // For example, track 100, thumb 10 and buttons 16 wide give a horizontal slider 142 wide. The
    // height is the tallest of the three cells.
    w = std::int64_t{track_w_} + thumb_w + 2 * std::int64_t{button_w_};
    h = std::max({track_h_, thumb_h_, button_h_});
  } else {
    w = std::max({track_w_, thumb_w_, button_w_});
    h = std::int64_t{track_h_} + thumb_h + 2 * std::int64_t{button_h_};
  }
  Invalidate();
  SetWidth(Clamp32(w));
  SetHeight(Clamp32(h));
  // The thumb position depends on the travel, which depends on the lengths just taken, so it is
  // recomputed after them.
  RecomputeThumb();
  Invalidate();
}

// Each part is centred across the control, with the buttons at its two ends. The thumb is offset
// from the first button's end by thumb_pos_.
TKestSlider::Parts TKestSlider::GetParts() const {
  const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
  const std::int64_t bw = button_w_, bh = button_h_;
  const std::int64_t pos = thumb_pos_;
  Parts parts;
  if (!Vertical()) {
    const auto y = [&](std::int64_t h) { return top + (std::int64_t{height_} - h) / 2; };
    parts.first = MakeRect(left, y(bh), bw, bh);
    parts.second = MakeRect(left + width_ - bw, y(bh), bw, bh);
    // A slider's track starts half a thumb in, so at offset 0 the thumb's centre lies on the
    // track's start.
    parts.track = MakeRect(left + bw + (IsScrollbar() ? 0 : thumb_w_ / 2), y(track_h_), track_w_, track_h_);
    parts.thumb = MakeRect(left + bw + pos, y(thumb_h_), thumb_w_, thumb_h_);
  } else {
    const auto x = [&](std::int64_t w) { return left + (std::int64_t{width_} - w) / 2; };
    parts.first = MakeRect(x(bw), top, bw, bh);
    parts.second = MakeRect(x(bw), top + height_ - bh, bw, bh);
    parts.track = MakeRect(x(track_w_), top + bh + (IsScrollbar() ? 0 : thumb_h_ / 2), track_w_, track_h_);
    // A vertical slider counts up from the track's bottom. With button height 16 and track height
    // 100, offset 0 puts the thumb's top 116 below the control's top.
    const std::int64_t thumb_top = IsScrollbar() ? top + bh + pos : top + bh + track_h_ - pos;
    parts.thumb = MakeRect(x(thumb_w_), thumb_top, thumb_w_, thumb_h_);
  }
  return parts;
}

// The buttons and the track always test their picture's mask, using the first button's cell 0 and
// the second button's cell 3. The thumb tests its mask only when capture_mask_ is set. Otherwise
// its whole rectangle counts.
bool TKestSlider::On(Part part, const Parts& parts, std::int64_t x, std::int64_t y) {
  switch (part) {
    case kThumb:
      if (!In(parts.thumb, x, y)) return false;
      return !capture_mask_ || thumb_.Solid(0, x - parts.thumb.left, y - parts.thumb.top);
    case kFirstButton: return In(parts.first, x, y) && buttons_.Solid(0, x - parts.first.left, y - parts.first.top);
    case kSecondButton: return In(parts.second, x, y) && buttons_.Solid(3, x - parts.second.left, y - parts.second.top);
    case kTrack: {
      if (!In(parts.track, x, y)) return false;
      // The track's cell repeats along it, and its mask with it.
      const std::int64_t along = Vertical() ? y - parts.track.top : x - parts.track.left;
      const std::int64_t across = Vertical() ? x - parts.track.left : y - parts.track.top;
      const std::int64_t at = FloorMod(along, Vertical() ? track_.CellHeight() : track_.CellWidth());
      return Vertical() ? track_.Solid(0, across, at) : track_.Solid(0, at, across);
    }
    case kNoPart: break;
  }
  return false;
}

// Without a base there is no pointer, so the pointer is on no part.
bool TKestSlider::PointerOn(Part part, const Parts& parts) {
  TKestBase* base = GetBase();
  return base && On(part, parts, base->PointerX(), base->PointerY());
}

// Thumb, buttons, track: where parts overlap, the thumb wins over the track and buttons.
TKestSlider::Part TKestSlider::PartAt(std::int64_t x, std::int64_t y) {
  const Parts parts = GetParts();
  for (Part part : {kThumb, kFirstButton, kSecondButton, kTrack})
    if (On(part, parts, x, y)) return part;
  return kNoPart;
}

// A result other than this control passes through unchanged. This control counts as hit only where
// a part is solid, otherwise the result is null.
TKestControl* TKestSlider::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  TKestControl* hit = TKestControl::HitTest(x, y, modes);
  if (hit != this) return hit;
  return PartAt(x, y) != kNoPart ? this : nullptr;
}

std::int64_t TKestSlider::PointerAlong() const {
  TKestBase* base = const_cast<TKestSlider*>(this)->GetBase();
  // Without a base, 0 is returned.
  if (!base) return 0;
  return Vertical() ? base->PointerY() : base->PointerX();
}

// Needs a range of at least 1, no pause, and an ignore-mouse mode of none or right click only.
bool TKestSlider::TakesMouse() const {
  return (ignore_mouse_ == IM_NONE || ignore_mouse_ == IM_RCLICK) && !IsPaused() && Range() >= 1;
}

// drag_offset_ is subtracted so the point where the thumb was grabbed maps back to the thumb's
// current offset. For example, range 100, travel 200 and offset 50 give min + 25.
void TKestSlider::SetFromPointer() {
  const Parts parts = GetParts();
  const std::int64_t range = Range();
  const std::int64_t travel = Travel();
  if (range < 1 || travel < 1) return;  // nothing to divide by: the pointer is ignored
  const std::int64_t at = PointerAlong() - drag_offset_;
  std::int64_t offset = 0;
  if (IsScrollbar()) offset = at - (Vertical() ? parts.track.top : parts.track.left);
  else if (Vertical()) offset = std::int64_t{parts.track.top} + TrackLength() - at;  // measured upward
  else offset = at - parts.track.left;
  StepTo(std::int64_t{min_} +
         static_cast<std::int64_t>(RoundHalfEven(static_cast<long double>(range) / travel * offset)));
}

void TKestSlider::LBtnDown() {
  TKestBase* base = GetBase();
  if (!base) return;
  // Cleared before any check, so the base's flag is reset even when the press is then ignored.
  base->left_click = false;
  // A second press during a drag or hold is ignored.
  if (!TakesMouse() || drag_mode_ != kNoDrag) return;
  const Parts parts = GetParts();
  const std::int64_t along = PointerAlong();
  const std::int64_t thumb_start = Vertical() ? parts.thumb.top : parts.thumb.left;
  const Part part = PartAt(base->PointerX(), base->PointerY());
  if (part == kNoPart) return;
  // Sets bit 4 of the capture flags, which LBtnUp clears. While it is set, SetHoverStates treats
  // the pointer as over this control.
  base->capture_flags |= 4;
  switch (part) {
    case kThumb:
      RaiseEvent(PR_ONHOLD, {}, Duplicates::Queue);
      // On a slider this is measured from the thumb's centre, on a scroll bar from its start.
      // Either way, pressing and not moving leaves SetFromPointer at the current offset, so the
      // value does not jump.
      drag_offset_ = along - thumb_start - (IsScrollbar() ? 0 : ThumbLength() / 2);
      SetState(thumb_state_, 2);
      drag_mode_ = kThumbDrag;
      return;
    case kFirstButton:
    case kSecondButton: {
      const int which = part == kFirstButton ? 0 : 1;
      // The second button increases, except on a vertical slider, whose top button does.
      const bool increases = (which == 1) != (Vertical() && !IsScrollbar());
      // The first step comes at once. repeat_timer_ then delays the repeats that Update makes.
      StepBy(increases ? small_change_ : -std::int64_t{small_change_});
      SetState(button_state_[static_cast<std::size_t>(which)], 2);
      repeat_timer_ = kHoldDelay;
      drag_mode_ = which == 0 ? kFirstHeld : kSecondHeld;
      return;
    }
    case kTrack:
      // On a slider the track starts a drag with zero offset, so the thumb's centre jumps to the
      // pointer and follows it.
      if (!IsScrollbar()) {
        RaiseEvent(PR_ONHOLD, {}, Duplicates::Queue);
        SetState(thumb_state_, 2);
        drag_mode_ = kThumbDrag;
        drag_offset_ = 0;
        SetFromPointer();
      } else {
        track_pressed_ = true;
        repeat_timer_ = kHoldDelay;
        // A scroll bar pages toward the pointer's side of the thumb. Update repeats this only
        // while the pointer stays on that side.
        const bool before = along < thumb_start;
        drag_mode_ = before ? kBeforeThumb : kAfterThumb;
        StepBy(before ? -std::int64_t{large_change_} : large_change_);
      }
      return;
    case kNoPart: return;
  }
}

void TKestSlider::LBtnUp() {
  if (TKestBase* base = GetBase()) base->capture_flags &= static_cast<std::uint8_t>(~4);
  // PR_ONRELEASE follows only a thumb drag, which includes a slider track press, and not a button
  // hold or paging.
  const bool dragged = drag_mode_ == kThumbDrag;
  drag_mode_ = kNoDrag;
  track_pressed_ = false;
  if (dragged) RaiseEvent(PR_ONRELEASE, {}, Duplicates::Queue);
  // The pressed looks are replaced by hover states for wherever the pointer is now.
  SetHoverStates();
}

void TKestSlider::SetHoverStates() {
  TKestBase* base = GetBase();
  // All states are cleared when there is no base, the mouse is fully ignored, the control is
  // paused or the range is empty.
  if (!base || ignore_mouse_ == IM_ALL || IsPaused() || Range() < 1) {
    ClearHoverStates();
    return;
  }
  // While the capture bit is set, the control stays over even after the pointer has left it.
  const bool over = base->hover == Id() || (base->capture_flags & 4) != 0 ||
                    HitTest(base->PointerX(), base->PointerY(), kHoverModes) == this;
  const Part part = over ? PartAt(base->PointerX(), base->PointerY()) : kNoPart;
  SetState(thumb_state_, part == kThumb ? 1 : 0);
  SetState(button_state_[0], part == kFirstButton ? 1 : 0);
  SetState(button_state_[1], part == kSecondButton ? 1 : 0);
}

void TKestSlider::ClearHoverStates() {
  SetState(thumb_state_, 0);
  SetState(button_state_[0], 0);
  SetState(button_state_[1], 0);
}

void TKestSlider::MouseMove() {
  // During a button hold or paging, movement changes nothing here. Update rechecks the pointer at
  // each repeat.
  if (drag_mode_ == kThumbDrag) SetFromPointer();
  else if (drag_mode_ == kNoDrag) SetHoverStates();
  TKestControl::MouseMove();
}

void TKestSlider::MouseOut(TKestControl* next) {
  // During a drag or hold the pressed look is kept when the pointer leaves.
  if (drag_mode_ == kNoDrag) ClearHoverStates();
  TKestControl::MouseOut(next);
}

bool TKestSlider::Update(std::int32_t frame_time) {
  // Covers the two held buttons and both paging modes, whose values run from 2 up.
  if (drag_mode_ >= kFirstHeld) {
    repeat_timer_ -= frame_time;
    if (repeat_timer_ <= 0) {
      // The overshoot is kept: a timer at 5 with a 20 ms frame drops to -15 and is reset to 35, so
      // repeats average one per interval.
      repeat_timer_ += kHoldInterval;
      const Parts parts = GetParts();
      if (drag_mode_ == kFirstHeld || drag_mode_ == kSecondHeld) {
        const int which = drag_mode_ == kFirstHeld ? 0 : 1;
        const bool on = PointerOn(which == 0 ? kFirstButton : kSecondButton, parts);
        // While held, a button shows pressed and steps only when the pointer is on it. Moving off
        // pauses the repeats without ending the hold.
        SetState(button_state_[static_cast<std::size_t>(which)], on ? 2 : 0);
        const bool increases = (which == 1) != (Vertical() && !IsScrollbar());
        if (on) StepBy(increases ? small_change_ : -std::int64_t{small_change_});
      } else if (PointerOn(kTrack, parts)) {
        // Paging goes on only while the pointer stays on its side of the thumb.
        const std::int64_t along = PointerAlong();
        const std::int64_t start = Vertical() ? parts.thumb.top : parts.thumb.left;
        const std::int64_t end = Vertical() ? parts.thumb.bottom : parts.thumb.right;
        if (drag_mode_ == kBeforeThumb && along < start) StepBy(-std::int64_t{large_change_});
        else if (drag_mode_ == kAfterThumb && along >= end) StepBy(large_change_);
      }
    }
  }
  return TKestControl::Update(frame_time);
}

void TKestSlider::KeyRepeat() {
  if (!IsPaused()) {
    const auto key = [this](std::uint8_t code) { return Owner().KeyPressedOrRepeated(code); };
    // A horizontal control adds with Right; a vertical slider adds with Up (its thumb rises),
    // a vertical scroll bar with Down (its thumb descends).
    const std::uint8_t add = !Vertical() ? kVkRight : IsScrollbar() ? kVkDown : kVkUp;
    const std::uint8_t subtract = !Vertical() ? kVkLeft : IsScrollbar() ? kVkUp : kVkDown;
    // When both keys are held, both steps apply in turn, each clamped by StepTo.
    if (key(add)) StepBy(small_change_);
    if (key(subtract)) StepBy(-std::int64_t{small_change_});
  }
  TKestControl::KeyRepeat();
}

void TKestSlider::PaintSelf(TCustomDIBX& target) {
  // Nothing is drawn without a track picture, or with alpha outside 1..511.
  if (!track_.Loaded() || alpha_ <= 0 || alpha_ >= 512) return;
  const Parts parts = GetParts();
  const Rect& t = parts.track;
  const std::int32_t length = Vertical() ? t.Height() : t.Width();
  // The filled length is the thumb offset, limited to the drawn track.
  const std::int32_t fill = std::clamp(thumb_pos_, 0, length);
  // The part between the track's start and the thumb shows the second cell: from the left,
  // from the top on a vertical scroll bar, and from the bottom on a vertical slider, whose
  // thumb rises. The rest shows the first cell; both repeat along the track from its start.
  Rect filled = t, rest = t;
  if (!Vertical()) {
    filled.right = t.left + fill;
    rest.left = filled.right;
  } else if (IsScrollbar()) {
    filled.bottom = t.top + fill;
    rest.top = filled.bottom;
  } else {
    filled.top = t.bottom - fill;
    rest.bottom = filled.top;
  }
  // Each piece's tile phase is its offset from the track's start, so both pieces line up as one
  // repeating strip.
  const auto phase = [&](const Rect& r) { return Vertical() ? std::pair{0, r.top - t.top} : std::pair{r.left - t.left, 0}; };
  track_.Tile(target, rest, 0, phase(rest).first, phase(rest).second, alpha_);
  track_.Tile(target, filled, 1, phase(filled).first, phase(filled).second, alpha_);
  // The button cells are state 0..2 for the first button and 3..5 for the second, so an
  // out-of-range state cannot reach the other button's cells.
  buttons_.Tile(target, parts.first, std::clamp(button_state_[0], 0, 2), 0, 0, alpha_);
  buttons_.Tile(target, parts.second, 3 + std::clamp(button_state_[1], 0, 2), 0, 0, alpha_);
  thumb_.Tile(target, parts.thumb, std::clamp(thumb_state_, 0, 2), 0, 0, alpha_);
}

void TKestSlider::SetPicture(TCellPicture& picture, const std::string& name) {
  Invalidate();
  picture.Load(Owner(), Id(), name);
  // New cells can change every size, so the whole size pass runs, which also repositions the
  // thumb.
  RecomputeSizes();
}

std::optional<PropValue> TKestSlider::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return track_.Name();
    case PR_THUMBSOURCE: return thumb_.Name();
    case PR_BUTTONSOURCE: return buttons_.Name();
    case PR_MIN: return min_;
    case PR_MAX: return max_;
    case PR_VALUE: return Value();
    case PR_ORIENTATION: return static_cast<std::int32_t>(orientation_);
    case PR_SMALLCHANGE: return small_change_;
    case PR_LARGECHANGE: return large_change_;
    case PR_ALPHA: return alpha_;
    case PR_CAPTUREMASK: return capture_mask_;
    case PR_BARSIZE: return bar_size_;
    default: return TKestControl::ReadProperty(id);
  }
}

// Min, max and value break out of the switch to move the thumb. No PR_ONNOTIFY is raised, since
// StepTo is not used. All other cases return directly.
void TKestSlider::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE: SetPicture(track_, AsStr(value)); return;
    case PR_THUMBSOURCE: SetPicture(thumb_, AsStr(value)); return;
    case PR_BUTTONSOURCE: SetPicture(buttons_, AsStr(value)); return;
    case PR_MIN: min_ = AsInt(value); break;
    case PR_MAX: max_ = AsInt(value); break;
    case PR_VALUE: value_ = AsInt(value); break;  // kept as written; reads are limited
    case PR_ORIENTATION:
      orientation_ = static_cast<std::uint8_t>(AsInt(value));
      RecomputeSizes();
      return;
    // The change amounts only affect later steps, so they need no repaint.
    case PR_SMALLCHANGE: small_change_ = AsInt(value); return;
    case PR_LARGECHANGE: large_change_ = AsInt(value); return;
    case PR_ALPHA:
      alpha_ = AsInt(value);
      Invalidate();
      return;
    case PR_CAPTUREMASK: capture_mask_ = AsBool(value); return;
    case PR_BARSIZE:
      bar_size_ = AsInt(value);
      RecomputeSizes();
      return;
    default: TKestControl::WriteProperty(id, value); return;
  }
  RecomputeThumb();
  Invalidate();
}

// The field order here must match LoadFromStream's. The value is saved as stored, unclamped. The
// large change is written only for a scroll bar, whatever the version.
void TKestSlider::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  // Each event property is read as text, with an empty string when it has none.
  const auto text = [this](std::uint8_t id) { return AsStr(ReadProperty(id).value_or(std::string())); };
  out.LString(track_.Name());
  out.LString(thumb_.Name());
  out.LString(buttons_.Name());
  for (std::int32_t v : {min_, max_, value_, small_change_, alpha_}) out.I32(v);
  out.Bool(IsPaused());
  out.U8(orientation_);
  for (std::uint8_t id : {PR_ONNOTIFY, PR_ONHOLD, PR_ONRELEASE, PR_ONIDLE}) out.LString(text(id));
  if (version > 118) out.Bool(capture_mask_);
  if (version > 127) out.I32(bar_size_);
  if (IsScrollbar()) out.I32(large_change_);
}

void TKestSlider::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string track = in.LString();
  const std::string thumb = in.LString();
  const std::string buttons = in.LString();
  for (std::int32_t* v : {&min_, &max_, &value_, &small_change_, &alpha_}) *v = in.I32();
  // The paused flag goes into the stored_ table under PR_PAUSED, not into a field of this class.
  stored_[PR_PAUSED] = in.Bool();
  orientation_ = in.U8();
  for (std::uint8_t id : {PR_ONNOTIFY, PR_ONHOLD, PR_ONRELEASE, PR_ONIDLE}) stored_[id] = in.LString();
  if (version > 118) capture_mask_ = in.Bool();
  if (version > 127) bar_size_ = in.I32();
  if (IsScrollbar()) large_change_ = in.I32();
  // Any drag, hold or hover look from before the load is dropped.
  drag_mode_ = kNoDrag;
  track_pressed_ = false;
  thumb_state_ = 0;
  button_state_ = {0, 0};
  // The pictures load after every field is read, so the single size pass below sees the loaded
  // orientation and bar size.
  track_.Load(Owner(), Id(), track);
  thumb_.Load(Owner(), Id(), thumb);
  buttons_.Load(Owner(), Id(), buttons);
  RecomputeSizes();
}

}  // namespace kest
