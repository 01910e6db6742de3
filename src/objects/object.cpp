/*
 * Implements the base scene object and the visual control built on it. TKestObject holds the name,
 * tag and priority, keeps every other property in a map, and queues event handlers on the owner
 * list's event list. TKestControl adds handler slots, a parent/child tree sorted by name group and
 * priority, and screen geometry resolved through the parent chain. It also adds dirty-rect
 * invalidation, clipped painting, hit testing, mouse and key events, and a motion that replaces
 * the position. Most geometry setters call Invalidate both before and after a change, so that both
 * the old area and the new area are redrawn.
 */
#include "objects/object.h"

#include <algorithm>
#include <array>

#include "core/cp932.h"
#include "objects/components/motion.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/conversions.h"

namespace kest {

namespace {

// The general events of a control, in the order of its handler slots.
constexpr std::array<std::uint8_t, 14> kControlEvents = {PR_ONMOUSEMOVE, PR_ONMOUSEIN,  PR_ONMOUSEOUT, PR_ONLBTNDOWN,
                                                        PR_ONLBTNUP,    PR_ONRBTNDOWN, PR_ONRBTNUP,   PR_ONWHEELDOWN,
                                                        PR_ONWHEELUP,   PR_ONKEYDOWN,  PR_ONKEYUP,    PR_ONKEYREPEAT,
                                                        PR_ONFOCUSIN,   PR_ONFOCUSOUT};

// The name a control gives to another one that carries the name it takes: the stem is the
// name without a trailing "_N" (N > 1), counting starts at N; without one, the whole name
// and 2. object0 -> object0_2, btn_3 -> btn_4, btn_1 -> btn_1_2.
std::string NameAfterCollision(const TKestBaseList& list, const std::string& taken) {
  // Without a usable numeric suffix, the whole name is the stem and counting starts at 2.
  std::string stem = taken;
  std::int64_t number = 2;
  // Underscores that are characters (not trail bytes), after the first character.
  std::vector<std::size_t> underscores;
  // Stepping by CP932 character length keeps a trail byte equal to '_' from being taken as an
  // underscore. Skipping index 0 keeps a name like "_5" from getting an empty stem.
  for (std::size_t i = 0; i < taken.size(); i += cp932::CharLength(taken, i))
    if (i > 0 && taken[i] == '_') underscores.push_back(i);
  // The digits run to the end of the name, so only the text after the last underscore can be all
  // digits; earlier underscores always fail and are passed over.
  for (auto it = underscores.rbegin(); it != underscores.rend(); ++it) {
    const std::string_view digits = std::string_view(taken).substr(*it + 1);
    // The limit of 9 digits keeps std::stoll from overflowing.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::int64_t value = std::stoll(std::string(digits));
    // For "btn_1" the value 1 is rejected, so the stem stays "btn_1" and the result is "btn_1_2".
    if (value <= 1) continue;
    stem = taken.substr(0, *it);
    number = value;
    break;
  }
  // Counts up until the owner list finds no object with the candidate name. For example, "btn_3"
  // with "btn_4" already taken gives "btn_5".
  for (;; ++number) {
    std::string candidate = stem + "_" + std::to_string(number);
    if (list.FindNamed(candidate, nullptr) == nullptr) return candidate;
  }
}

bool IsInternalName(const std::string& name) { return !name.empty() && name[0] == '\x01'; }

// Sorting group: internal names first, ordinary names, then the name 0x01 0x01 last.
int SortGroup(const std::string& name) {
  // This name also starts with 0x01, so it must be tested before IsInternalName, which would put
  // it in group 0.
  if (name == "\x01\x01") return 2;
  return IsInternalName(name) ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------- TKestObject

TKestObject::TKestObject(TKestBaseList& owner, std::uint8_t kind)
    : owner_(owner), id_(owner.next_id_++), kind_(kind) {}

// An equal name returns early, so an object never collides with itself. Another holder of the name
// is handed to MarkPendingDelete before this object takes the name.
void TKestObject::SetName(const std::string& name) {
  if (name == name_) return;
  // A non-visual object takes the name; the object that carried it goes.
  if (TKestObject* other = owner_.FindNamed(name, this)) owner_.MarkPendingDelete(*other);
  TakeName(name);
}

void TKestObject::TakeName(std::string name) {
  // Reindex runs while name_ still holds the old name, so the owner sees both the old name and the
  // new one.
  owner_.Reindex(*this, name);
  name_ = std::move(name);
}

// A new priority clears the motion's priority offset. Siblings are re-sorted because SortChildren
// orders them by priority plus offset, and the control is redrawn because its stacking may have
// changed. An unchanged priority leaves the offset as it is.
void TKestObject::SetPriority(std::int32_t priority) {
  if (priority == priority_) return;
  priority_ = priority;
  priority_offset_ = 0;
  if (TKestControl* self = AsControl()) {
    if (self->Parent()) self->Parent()->SortChildren();
    self->Invalidate();
  }
}

void TKestObject::SetPriorityOffset(std::int32_t offset) {
  if (offset == priority_offset_) return;
  priority_offset_ = offset;
  if (TKestControl* self = AsControl()) {
    if (self->Parent()) self->Parent()->SortChildren();
    self->Invalidate();
  }
}

// Name, tag, priority and kind come from their fields; any other id comes from stored_ and is
// nullopt until written.
std::optional<PropValue> TKestObject::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_NAME: return name_;
    case PR_TAG: return tag_;
    case PR_PRIORITY: return priority_;
    case PR_COMPOTYPE: return static_cast<std::int32_t>(kind_);
    default: break;
  }
  const auto it = stored_.find(id);
  if (it == stored_.end()) return std::nullopt;
  return it->second;
}

// Any id without its own case is kept as given in stored_, with no conversion.
void TKestObject::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_NAME: SetName(AsStr(value)); return;
    case PR_TAG: tag_ = AsStr(value); return;
    case PR_PRIORITY: SetPriority(AsInt(value)); return;
    default: stored_[id] = value; return;
  }
}

// Returns an empty string when the object's kind does not implement the event or no handler is
// stored; RaiseEvent treats empty as no handler.
std::string TKestObject::EventHandler(std::uint8_t id) const {
  if (!Implements(*this, id)) return {};
  const std::optional<PropValue> value = ReadProperty(id);
  return value ? AsStr(*value) : std::string();
}

// Paused and AutoScrap are false unless the kind implements the property and the stored value
// reads as true.
bool TKestObject::IsPaused() const {
  if (!Implements(*this, PR_PAUSED)) return false;
  const std::optional<PropValue> value = ReadProperty(PR_PAUSED);
  return value && AsBool(*value);
}

bool TKestObject::AutoScrap() const {
  if (!Implements(*this, PR_AUTOSCRAP)) return false;
  const std::optional<PropValue> value = ReadProperty(PR_AUTOSCRAP);
  return value && AsBool(*value);
}

bool TKestObject::HasWaitingEvent(std::uint8_t id) const {
  // Scans the whole event list of the owner for an entry from this object's id with this event id.
  const TTimerList& events = owner_.Events();
  for (std::size_t i = 0; i < events.Count(); ++i)
    if (events[i].EventLevel == 0 && events[i].Sender == id_ && events[i].EventId == id) return true;
  return false;
}

// Returns true only when an entry was added. A missing handler or a busy object adds nothing.
bool TKestObject::RaiseEvent(std::uint8_t id, std::vector<std::string> args, Duplicates duplicates) {
  std::string handler = EventHandler(id);
  if (handler.empty() || IsBusy()) return false;
  // Only a waiting entry counts as a duplicate: a handler that is running (and perhaps
  // yielding) may be queued again, once.
  if (duplicates == Duplicates::Skip && HasWaitingEvent(id)) return false;
  // The entry holds the handler text, this object's id, the event id, event level 0 and the
  // arguments.
  owner_.Events().Add({std::move(handler), id_, id, 0, std::move(args)});
  return true;
}

// ---------------------------------------------------------------- TKestControl

TKestControl::TKestControl(TKestBaseList& owner, std::uint8_t kind)
    : TKestComponent(owner, kind), events_(kControlEvents.size()) {
  // A new control asks for refocus when nothing has focus, so it can be picked.
  if (owner.FocusObject() == nullptr) owner.RequestRefocus();
}

TKestControl::~TKestControl() = default;

std::size_t TKestControl::EventSlot(std::uint8_t id) const {
  const auto it = std::find(kControlEvents.begin(), kControlEvents.end(), id);
  // Ids outside kControlEvents give 14, the table size, which fails the slot < events_.size() test
  // in the property methods.
  return it == kControlEvents.end() ? kControlEvents.size() : static_cast<std::size_t>(it - kControlEvents.begin());
}

void TKestControl::SetName(const std::string& name) {
  if (name == Name()) return;
  // The control takes the name; the object that carried it is renamed out of the way.
  if (TKestObject* other = Owner().FindNamed(name, this)) other->TakeName(NameAfterCollision(Owner(), name));
  TakeName(name);
}

std::optional<PropValue> TKestControl::ReadProperty(std::uint8_t id) const {
  // Event ids are answered from the slots before anything else, so stored_ is never read for them.
  const std::size_t slot = EventSlot(id);
  if (slot < events_.size()) return events_[slot];
  switch (id) {
    case PR_PARENT: return parent_ ? parent_->Name() : std::string();
    case PR_LEFT: return left_;
    case PR_TOP: return top_;
    case PR_WIDTH: return width_;
    case PR_HEIGHT: return height_;
    case PR_COLOR: return color_;
    case PR_OFFSETX: return offset_x_;
    case PR_OFFSETY: return offset_y_;
    case PR_VISIBLE: return GetVisible();
    case PR_IGNOREMOUSE: return static_cast<std::int32_t>(ignore_mouse_);
    case PR_CURSOR: return cursor_;
    case PR_POSZOOMED: return pos_zoomed_;
    case PR_CLIPLEFT: return clip_left_;
    case PR_CLIPTOP: return clip_top_;
    case PR_CLIPWIDTH: return clip_width_;
    case PR_CLIPHEIGHT: return clip_height_;
    case PR_ANIPAUSED:
      // A control with an internal name reports its parent's value, and this repeats up through
      // internal-named ancestors.
      if (IsInternalName(Name()) && parent_) return parent_->ReadProperty(PR_ANIPAUSED);
      return ani_paused_;
    case PR_PLAYING: return false;
    case PR_HANDLEKEY: return handle_key_;
    case PR_PLUSX: return plus_x_;
    case PR_PLUSY: return plus_y_;
    default: return TKestComponent::ReadProperty(id);
  }
}

void TKestControl::WriteProperty(std::uint8_t id, const PropValue& value) {
  const std::size_t slot = EventSlot(id);
  if (slot < events_.size()) {
    events_[slot] = AsStr(value);
    return;
  }
  switch (id) {
    case PR_PARENT:
      // A name that FindControl does not find leaves the parent unchanged.
      if (TKestControl* parent = Owner().FindControl(AsStr(value))) SetParent(parent);
      return;
    case PR_LEFT: SetLeft(AsInt(value)); return;
    case PR_TOP: SetTop(AsInt(value)); return;
    case PR_WIDTH: SetWidth(AsInt(value)); return;
    case PR_HEIGHT: SetHeight(AsInt(value)); return;
    case PR_COLOR: SetColor(AsInt(value)); return;
    case PR_OFFSETX: SetOffsetX(AsInt(value)); return;
    case PR_OFFSETY: SetOffsetY(AsInt(value)); return;
    case PR_VISIBLE: SetVisible(AsBool(value)); return;
    case PR_IGNOREMOUSE: ignore_mouse_ = static_cast<std::uint8_t>(AsInt(value)); return;
    case PR_CURSOR: cursor_ = AsStr(value); return;
    case PR_POSZOOMED:
      // Zooming the position moves the screen rect, so both the old area and the new area are
      // invalidated.
      if (AsBool(value) != pos_zoomed_) {
        Invalidate();
        pos_zoomed_ = AsBool(value);
        Invalidate();
      }
      return;
    // Each clip part passes the other three current values through SetClip, so ClipChanged still
    // reaches the children.
    case PR_CLIPLEFT: SetClip(AsInt(value), clip_top_, clip_width_, clip_height_); return;
    case PR_CLIPTOP: SetClip(clip_left_, AsInt(value), clip_width_, clip_height_); return;
    case PR_CLIPWIDTH: SetClip(clip_left_, clip_top_, AsInt(value), clip_height_); return;
    case PR_CLIPHEIGHT: SetClip(clip_left_, clip_top_, clip_width_, AsInt(value)); return;
    case PR_ANIPAUSED: ani_paused_ = AsBool(value); return;
    case PR_HANDLEKEY: SetHandleKey(AsBool(value)); return;
    case PR_PLUSX: SetPlusX(AsInt(value)); return;
    case PR_PLUSY: SetPlusY(AsInt(value)); return;
    default: TKestComponent::WriteProperty(id, value); return;
  }
}

// ---- tree

namespace {
// Notifies the control first, then its whole subtree, depth first.
void TellCabinet(TKestControl& control, bool entered) {
  if (entered) control.EnterCabinet();
  else control.LeaveCabinet();
  for (TKestControl* child : control.Children()) TellCabinet(*child, entered);
}
}  // namespace

void TKestControl::SetParent(TKestControl* parent) {
  if (parent == parent_) return;
  // If this control is the new parent or one of its ancestors, the change would make a cycle, so
  // nothing changes.
  for (const TKestControl* walk = parent; walk; walk = walk->parent_)
    if (walk == this) return;  // would make a cycle
  // Taken before detaching, because leaving the old parent may change the answer.
  const bool was_in_cabinet = IsInCabinet();
  Invalidate();
  if (parent_) {
    parent_->RemoveChild(*this);
    parent_ = nullptr;
  }
  parent_ = parent;
  if (parent_) {
    parent_->AddChild(*this);
    // Sorting after AddChild puts the new child in its place among the siblings.
    parent_->SortChildren();
  }
  Invalidate();
  // The subtree is told only when cabinet membership actually flips.
  if (IsInCabinet() != was_in_cabinet) TellCabinet(*this, !was_in_cabinet);
  // The focus may have left the active screen with this subtree.
  TKestBaseList& list = Owner();
  TKestControl* focus = list.FocusObject();
  const bool on_active = GetBase() == &list.ActiveScreen();
  // When nothing has focus, a refocus is asked for only if this control now sits on the active
  // screen. When focus is on this control or inside its subtree and the subtree has left the
  // active screen, focus is cleared and reassigned. ContainsObject excludes the control itself,
  // hence the focus != this test.
  if (focus == nullptr || (focus != this && !ContainsObject(*focus))) {
    if (focus == nullptr && on_active) {
      list.ClearFocus();
      list.RequestRefocus();
    }
  } else if (!on_active) {
    list.ClearFocus();
    list.RequestRefocus();
  }
}

void TKestControl::AddChild(TKestControl& child) { children_.push_back(&child); }

void TKestControl::RemoveChild(TKestControl& child) {
  // Removes every copy of the pointer; a child that is not listed is a no-op.
  children_.erase(std::remove(children_.begin(), children_.end(), &child), children_.end());
}

void TKestControl::SortChildren() {
  // The sort is stable and keys on group, then priority plus offset, then name. For example,
  // priority 5 with offset -2 sums to 3 and sorts before priority 4. The sums are taken in 64
  // bits, so two int32 values cannot overflow. PaintChildren draws in this order, so later
  // children lie on top, and HitTest walks it in reverse.
  std::stable_sort(children_.begin(), children_.end(), [](const TKestControl* a, const TKestControl* b) {
    const int group_a = SortGroup(a->Name()), group_b = SortGroup(b->Name());
    if (group_a != group_b) return group_a < group_b;
    const std::int64_t sum_a = std::int64_t{a->Priority()} + a->PriorityOffset();
    const std::int64_t sum_b = std::int64_t{b->Priority()} + b->PriorityOffset();
    if (sum_a != sum_b) return sum_a < sum_b;
    return a->Name() < b->Name();  // byte by byte, as unsigned bytes
  });
}

bool TKestControl::ContainsObject(const TKestControl& object) const {
  // Starts at the object's parent, so a control does not contain itself.
  for (const TKestControl* walk = object.parent_; walk; walk = walk->parent_)
    if (walk == this) return true;
  return false;
}

// A control without a parent has no base, so Invalidate and RelativePointer do nothing for it.
TKestBase* TKestControl::GetBase() { return parent_ ? parent_->GetBase() : nullptr; }

bool TKestControl::IsInCabinet() const {
  // True when any ancestor is a cabinet.
  return parent_ && (parent_->IsCabinet() || parent_->IsInCabinet());
}

// ---- geometry

void TKestControl::SetLeft(std::int32_t value) {
  if (value != left_) {
    Invalidate();
    left_ = value;
    // Without a motion the motion offset is cleared, so a later motion starts from zero.
    // PositionChanged runs even when the value is unchanged.
    if (!motion_) motion_x_ = 0;
    Invalidate();
  }
  PositionChanged();
}

void TKestControl::SetTop(std::int32_t value) {
  if (value != top_) {
    Invalidate();
    top_ = value;
    if (!motion_) motion_y_ = 0;
    Invalidate();
  }
  PositionChanged();
}

namespace {
template <typename T>
void ChangeWithInvalidate(TKestControl& control, T& field, T value) {
  // Unchanged values return before any redraw. Otherwise the control is invalidated at its old
  // area and again at its new one.
  if (value == field) return;
  control.Invalidate();
  field = value;
  control.Invalidate();
}
}  // namespace

void TKestControl::SetWidth(std::int32_t value) { ChangeWithInvalidate(*this, width_, value); }
void TKestControl::SetHeight(std::int32_t value) { ChangeWithInvalidate(*this, height_, value); }
void TKestControl::SetPlusX(std::int32_t value) { ChangeWithInvalidate(*this, plus_x_, value); }
void TKestControl::SetPlusY(std::int32_t value) { ChangeWithInvalidate(*this, plus_y_, value); }

void TKestControl::SetOffsetX(std::int32_t value) {
  // Offsets move the anchor, so children hear of it even when the value is unchanged.
  ChangeWithInvalidate(*this, offset_x_, value);
  PositionChanged();
}

void TKestControl::SetOffsetY(std::int32_t value) {
  ChangeWithInvalidate(*this, offset_y_, value);
  PositionChanged();
}

void TKestControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  // Unlike SetLeft and SetTop, SetBounds does not call PositionChanged.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TKestControl::SetClip(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  if (left == clip_left_ && top == clip_top_ && width == clip_width_ && height == clip_height_) return;
  Invalidate();
  clip_left_ = left;
  clip_top_ = top;
  clip_width_ = width;
  clip_height_ = height;
  Invalidate();
  // Runs after the field update, so the children see the new clip.
  ClipChanged();
}

namespace {
// A value scaled by a zoom in 256ths, truncated toward zero (unchanged at 256).
std::int64_t Zoomed(std::int64_t value, std::int32_t zoom) { return zoom == 256 ? value : value * zoom / 256; }
}  // namespace

std::int64_t TKestControl::AnchorTermX() const {
  // Zoomed treats 256 as a scale of 1. For example, offset 100 at zoom 128 gives 50, and -3 gives
  // -1 because the result is truncated toward zero.
  const std::int64_t scaled = Zoomed(offset_x_, ZoomXValue());
  // A flip measures the anchor from the far edge: width 100 and offset 10 give 89.
  return FlipHValue() ? std::int64_t{width_} - 1 - scaled : scaled;
}

std::int64_t TKestControl::AnchorTermY() const {
  const std::int64_t scaled = Zoomed(offset_y_, ZoomYValue());
  return FlipVValue() ? std::int64_t{height_} - 1 - scaled : scaled;
}

std::int64_t TKestControl::PositionTermX() const {
  // A loaded motion replaces left entirely; otherwise PR_POSZOOMED decides whether left is scaled.
  if (motion_) return motion_x_;
  return pos_zoomed_ ? Zoomed(left_, ZoomXValue()) : left_;
}

std::int64_t TKestControl::PositionTermY() const {
  if (motion_) return motion_y_;
  return pos_zoomed_ ? Zoomed(top_, ZoomYValue()) : top_;
}

std::int64_t TKestControl::GetScreenOriginX() const {
  const std::int64_t local = PositionTermX() + plus_x_;
  // The parent's scroll shifts its children back. For example, a parent at screen left 50 with no
  // scroll, left 20, plus 0 and offset 10 gives origin 70 and screen left 60.
  return parent_ ? local + parent_->GetScreenLeft() - parent_->ScrollX() : local;
}

std::int64_t TKestControl::GetScreenOriginY() const {
  const std::int64_t local = PositionTermY() + plus_y_;
  return parent_ ? local + parent_->GetScreenTop() - parent_->ScrollY() : local;
}

std::int64_t TKestControl::GetScreenLeft() const { return GetScreenOriginX() - AnchorTermX(); }

std::int64_t TKestControl::GetScreenTop() const { return GetScreenOriginY() - AnchorTermY(); }

Rect TKestControl::GetScreenRect() const { return MakeRect(GetScreenLeft(), GetScreenTop(), width_, height_); }

std::optional<Rect> TKestControl::ScreenClipRect() const {
  // A clip width or height below 1 means no clip. Otherwise the clip is placed relative to the
  // control's screen corner.
  if (clip_width_ < 1 || clip_height_ < 1) return std::nullopt;
  return MakeRect(GetScreenLeft() + clip_left_, GetScreenTop() + clip_top_, clip_width_, clip_height_);
}

// ---- visibility

bool TKestControl::GetVisible() const { return visible_ && parent_ && parent_->GetVisible(); }

void TKestControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  TKestBaseList& list = Owner();
  // Hiding invalidates before clearing the flag and showing sets the flag first, because
  // Invalidate does nothing for an invisible control.
  if (!visible) {
    Invalidate();
    visible_ = false;
    TKestControl* focus = list.FocusObject();
    // Focus moves away only if the hidden control or one of its descendants held it.
    if (focus && (focus == this || ContainsObject(*focus))) {
      list.ClearFocus();
      list.RequestRefocus();
    }
  } else {
    visible_ = true;
    Invalidate();
    if (list.FocusObject() == nullptr) list.RequestRefocus();
  }
}

void TKestControl::SetColor(std::int32_t colour) {
  if (colour == color_) return;
  color_ = colour;
  Invalidate();
}

void TKestControl::SetHandleKey(bool value) {
  if (value == handle_key_) return;
  handle_key_ = value;
  TKestBaseList& list = Owner();
  // Turning key handling on with no focus, or off while focused, asks for a new key target.
  if (value && list.FocusObject() == nullptr) list.RequestRefocus();
  if (!value && list.FocusObject() == this) list.RequestRefocus();
}

bool TKestControl::IsShownOnActiveScreen() {
  if (!GetVisible() || GetBase() != &Owner().ActiveScreen()) return false;
  // The parent chain is checked again, each ancestor through its own GetVisible.
  for (const TKestControl* walk = parent_; walk; walk = walk->parent_)
    if (!walk->GetVisible()) return false;
  return true;
}

// ---- drawing

void TKestControl::Invalidate() {
  TKestBase* base = GetBase();
  // Nothing is invalidated for an invisible control or one without a base. The rect is cut to the
  // immediate parent's rect and to the control's own clip, and stops when empty.
  if (!GetVisible() || base == nullptr) return;
  Rect r = GetScreenRect();
  if (parent_) {
    r = Intersect(r, parent_->GetScreenRect());
    if (r.IsEmpty()) return;
  }
  if (const std::optional<Rect> clip = ScreenClipRect()) {
    r = Intersect(r, *clip);
    if (r.IsEmpty()) return;
  }
  // Ancestors hear of the area before the base records it as dirty.
  if (parent_) parent_->ChildInvalidated(r);
  base->AddDirtyRect(r);
}

void TKestControl::ChildInvalidated(const Rect& r) {
  if (parent_) parent_->ChildInvalidated(r);
}

TCustomDIBX* TKestControl::GetDrawTarget() { return parent_ ? parent_->GetDrawTarget() : nullptr; }

void TKestControl::Paint(TCustomDIBX& target) {
  // The control paints itself before its children, so children cover it.
  PaintSelf(target);
  PaintChildren(target);
}

void TKestControl::PaintSelf(TCustomDIBX& /*target*/) {
  // The base control draws nothing; an unbuilt control only reports its kind to the owner.
  if (!IsBuilt()) Owner().NoteUnbuiltKind(GetCompoType());
}

void TKestControl::PaintChildren(TCustomDIBX& target) {
  const ClipState saved = target.Clip();
  // Children are limited to the current clip, or to the whole target when none is active, cut to
  // this control's rect and to each child's own clip.
  const Rect limit = saved.active ? saved.rect : target.Bounds();
  const Rect r = Intersect(GetScreenRect(), limit);
  if (!r.IsEmpty()) {
    // Children may be freed only between frames, so the list is stable while painting.
    for (TKestControl* child : children_) {
      if (!child->GetVisible()) continue;
      Rect cr = r;
      if (const std::optional<Rect> clip = child->ScreenClipRect()) {
        cr = Intersect(cr, *clip);
        if (cr.IsEmpty()) continue;
      }
      target.SetClip({cr, true});
      child->Paint(target);
      // The saved clip is restored after each child, so a child's clip never carries over to its
      // next sibling.
      target.SetClip(saved);
    }
  }
  target.SetClip(saved);
}

void TKestControl::ClipChanged() {
  for (TKestControl* child : children_) child->ClipChanged();
}

void TKestControl::PositionChanged() {
  for (TKestControl* child : children_) child->PositionChanged();
}

// ---- input

TKestControl* TKestControl::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  if (!GetVisible()) return nullptr;
  const Rect r = GetScreenRect();
  if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) return nullptr;
  // ignore_mouse_ is a bit index into modes. Values of 8 or more never make this control a
  // candidate; for example, ignore_mouse_ 2 is a candidate when bit 2 of modes is set.
  TKestControl* candidate = (ignore_mouse_ < 8 && (modes & (1u << ignore_mouse_)) != 0) ? this : nullptr;
  // Children are tested topmost first, and any child hit wins over this control. A point outside
  // this rect has already returned, so children are hit only inside their parent.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (TKestControl* hit = (*it)->HitTest(x, y, modes)) return hit;
  return candidate;
}

std::vector<std::string> TKestControl::RelativePointer() {
  TKestBase* base = GetBase();
  // Without a base, the event gets position "0","0".
  if (!base) return {"0", "0"};
  // The pointer position is taken relative to the control's screen corner and clamped to 32 bits.
  return {IntToText(Clamp32(base->PointerX() - GetScreenLeft())), IntToText(Clamp32(base->PointerY() - GetScreenTop()))};
}

void TKestControl::LBtnDown() {
  TKestBase* base = GetBase();
  const bool takes_left = ignore_mouse_ == IM_NONE || ignore_mouse_ == IM_RCLICK;
  // The event is raised only when the control is not paused, busy or a screen and has no waiting
  // entry. It then sets capture bit 4 and clears the base's left_click.
  if (takes_left && !IsPaused() && !HasWaitingEvent(PR_ONLBTNDOWN) && !IsScreen() && !IsBusy()) {
    RaiseEvent(PR_ONLBTNDOWN, RelativePointer(), Duplicates::Queue);
    if (base) {
      base->capture_flags |= 4;
      base->left_click = false;
    }
  } else if (!IsScreen() && takes_left && base) {
    base->left_click = false;
  }
}

void TKestControl::RBtnDown() {
  TKestBase* base = GetBase();
  // Right clicks mirror left clicks, using capture bit 8 and right_click.
  const bool takes_right = ignore_mouse_ == IM_NONE || ignore_mouse_ == IM_LCLICK;
  if (takes_right && !IsPaused() && !HasWaitingEvent(PR_ONRBTNDOWN) && !IsScreen() && !IsBusy()) {
    RaiseEvent(PR_ONRBTNDOWN, RelativePointer(), Duplicates::Queue);
    if (base) {
      base->capture_flags |= 8;
      base->right_click = false;
    }
  } else if (!IsScreen() && takes_right && base) {
    base->right_click = false;
  }
}

void TKestControl::LBtnUp() {
  if (!IsBusy()) RaiseEvent(PR_ONLBTNUP, RelativePointer(), Duplicates::Queue);
  // The capture bit is cleared even when the event was not raised.
  if (TKestBase* base = GetBase()) base->capture_flags &= static_cast<std::uint8_t>(~4);
}

void TKestControl::RBtnUp() {
  if (!IsBusy()) RaiseEvent(PR_ONRBTNUP, RelativePointer(), Duplicates::Queue);
  if (TKestBase* base = GetBase()) base->capture_flags &= static_cast<std::uint8_t>(~8);
}

// Moves use Skip, so a waiting move is not queued twice; entering and leaving use Queue.
void TKestControl::MouseMove() { RaiseEvent(PR_ONMOUSEMOVE, RelativePointer(), Duplicates::Skip); }
void TKestControl::MouseIn(TKestControl*) { RaiseEvent(PR_ONMOUSEIN, {}, Duplicates::Queue); }
void TKestControl::MouseOut(TKestControl*) { RaiseEvent(PR_ONMOUSEOUT, {}, Duplicates::Queue); }

void TKestControl::KeyDown() {
  // Key events are not raised while paused or on a screen, and a waiting entry blocks another.
  if (!IsPaused() && !IsScreen()) RaiseEvent(PR_ONKEYDOWN, {}, Duplicates::Skip);
}
void TKestControl::KeyUp() {
  if (!IsPaused() && !IsScreen()) RaiseEvent(PR_ONKEYUP, {}, Duplicates::Skip);
}
void TKestControl::KeyRepeat() {
  if (!IsPaused() && !IsScreen()) RaiseEvent(PR_ONKEYREPEAT, {}, Duplicates::Skip);
}

// ---- motion files

bool TKestControl::LoadMotion(const std::string& name) {
  // Any current motion is dropped first, so a failed load leaves the control with none.
  DropMotion();
  std::unique_ptr<TMotionFrames> frames = Owner().LoadMotionFrames(*this, name);
  if (!frames) return false;
  Invalidate();
  motion_ = std::make_unique<TKestMotion>(*this, std::move(frames));
  return true;
}

void TKestControl::RestartMotion() {
  if (motion_) motion_->Restart();
}

void TKestControl::DropMotion() {
  if (!motion_) return;
  Invalidate();
  // Resetting the motion position and priority offset returns the control to its left, top and
  // priority order.
  motion_.reset();
  motion_x_ = 0;
  motion_y_ = 0;
  SetPriorityOffset(0);
  Invalidate();
}

void TKestControl::SetMotionPosition(std::int32_t x, std::int32_t y) {
  // Changes are handled like geometry: invalidated before and after, then the children are told of
  // the move.
  if (x == motion_x_ && y == motion_y_) return;
  Invalidate();
  motion_x_ = x;
  motion_y_ = y;
  Invalidate();
  PositionChanged();
}

bool TKestControl::Update(std::int32_t frame_time) {
  // False until Step reports that the motion is done.
  if (!motion_ || !motion_->Step(frame_time, MotionRepeats())) return false;
  // With AutoScrap, true is returned and no play-end event is raised; otherwise OnPlayEnd is
  // queued and false is returned.
  if (AutoScrap()) return true;
  RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Queue);
  return false;
}

// Unlike Update, this skips the event when one is already waiting.
void TKestControl::RaisePlayEnd() { RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Skip); }

TKestControl* TKestControl::FindKeyTarget() {
  // The search runs depth first from the topmost visible child, skipping invisible subtrees. This
  // control is chosen only if none of its children is a target, it handles keys and it is not
  // paused.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->GetVisible())
      if (TKestControl* target = (*it)->FindKeyTarget()) return target;
  if (handle_key_ && !IsPaused()) return this;
  return nullptr;
}

}  // namespace kest
