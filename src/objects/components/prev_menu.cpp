/*
 * Builds and runs a menu of picture buttons read from a menu file; each button and each preview is
 * a TKestPrevImages child that is looked up again by its object id. SetSource frees the old
 * children and makes one button per file entry. Pointer moves, clicks and keys go through
 * SetHover, which plays leave and hover pictures and previews and raises the map events, and
 * through Choose, which starts the click animations and keeps those that run in clicking_. Update
 * drops ended animations each frame and calls Finish once none is left. Finish either raises
 * PR_ONPLAYEND or, with auto scrap, lets the menu go after its select handler ran.
 */
#include "objects/components/prev_menu.h"

#include <algorithm>
#include <utility>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "images/zelk_cache.h"
#include "objects/components/motion.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/conversions.h"
#include "vfs/file_manager.h"

namespace kest {

// ---------------------------------------------------------------- TKestPrevImages

void TKestPrevImages::Show(const std::string& source, bool loop) {
  // Set before SetSource, so the new picture plays under the new loop flag with no frame time left
  // from the previous one.
  repeat_ = loop;
  frame_time_left_ = 0;
  SetSource(source);
  Invalidate();
}

bool TKestPrevImages::Running() const {
  // A hidden picture does not play, and a picture that failed to load shows a stand-in only.
  if (repeat_ || !GetVisible()) return false;
  if (const TKestMotion* motion = GetMotion()) return !motion->Ended();
  const TZelkItem* entry = List().Entry();
  // A plain picture runs while its entry loaded without error, the current index is valid and
  // frame time remains.
  return entry && entry->load_error.empty() && List().Valid(Index()) && frame_time_left_ > 0;
}

bool TKestPrevImages::Hits(std::int64_t x, std::int64_t y) {
  // All mode bits are set, so the base test never filters by mouse mode and decides by the picture
  // alone.
  constexpr MouseModes kAnyMode = 0xFF;
  return TKestImages::HitTest(x, y, kAnyMode) != nullptr;
}

// ---------------------------------------------------------------- TKestPrevMenu

TKestPrevMenu::TKestPrevMenu(TKestBaseList& owner) : TKestControl(owner, LT_PREVMENU) {}

// The children go with the menu: the scene list frees a control's children with it.
TKestPrevMenu::~TKestPrevMenu() = default;

TKestPrevImages* TKestPrevMenu::Button(std::int32_t item) const {
  if (!ValidItem(item)) return nullptr;
  // The id is resolved anew on every call; the result is null when it no longer names a
  // TKestPrevImages.
  return dynamic_cast<TKestPrevImages*>(Owner().Resolve(items_[static_cast<std::size_t>(item)].button));
}

TKestPrevImages* TKestPrevMenu::Preview(std::int32_t item) const {
  if (!ValidItem(item)) return nullptr;
  return dynamic_cast<TKestPrevImages*>(Owner().Resolve(items_[static_cast<std::size_t>(item)].preview));
}

// Both children of every item are freed. Hover, press and choice go back to -1, so no index points
// into the emptied list.
void TKestPrevMenu::ClearItems() {
  for (const Item& item : items_) {
    Owner().Free(item.button);
    Owner().Free(item.preview);
  }
  items_.clear();
  clicking_.clear();
  hover_ = pressed_ = chosen_ = -1;
}

void TKestPrevMenu::SetSource(const std::string& name) {
  Invalidate();
  ClearItems();
  source_ = name;
  busy_ = finished_ = false;
  // The size is zeroed first, so a missing or unreadable file leaves a menu without a rectangle.
  SetWidth(0);
  SetHeight(0);
  TZelkCollection* cache = Owner().ImageCache();
  // A missing menu file leaves the menu without buttons, silently.
  if (name.empty() || cache == nullptr || !cache->Files().Exists(name)) return;
  PrevMenuRead read;
  try {
    read = ReadPrevMenuFile(cache->Files().ReadFile(name), name);
  } catch (const KestError& error) {
    Owner().Note(ErrorText(error));
    return;
  }
  // A damaged file keeps the buttons before the damage, and says once what was wrong.
  if (!read.error.empty()) Owner().Note(read.error);
  SetWidth(read.menu.width);
  SetHeight(read.menu.height);
  // Each path is resolved against the menu file's name; a path that does not resolve becomes empty
  // and later shows nothing, or, for the disabled picture, falls back to the normal one.
  const auto resolve = [&name](std::string& path) { path = ResolveMenuPath(name, path).value_or(std::string()); };
  for (std::size_t i = 0; i < read.menu.buttons.size(); ++i) {
    Item item;
    item.file = read.menu.buttons[i];
    item.name = ButtonDisplayName(item.file, i);
    PrevMenuButton& f = item.file;
    for (std::string* path : {&f.normal, &f.hover, &f.leave, &f.clicked, &f.disabled, &f.disabled_hover, &f.disabled_leave,
                              &f.enter_preview, &f.leave_preview, &f.click_preview, &f.disabled_enter_preview,
                              &f.disabled_leave_preview, &f.cursor})
      resolve(*path);
    auto& button = Owner().Create<TKestPrevImages>();
    button.SetName(Owner().UniqueName("\x01" + Name() + "\x01"));
    button.SetParent(this);
    button.SetLeft(f.x);
    button.SetTop(f.y);
    button.WriteProperty(PR_CAPTUREMASK, f.capture_mask != 0);
    button.WriteProperty(PR_CURSOR, f.cursor);
    item.button = button.Id();
    items_.push_back(std::move(item));
    // Called only after push_back, because ShowRest finds the item in items_ by its index.
    ShowRest(static_cast<std::int32_t>(i));
  }
  Invalidate();
}

void TKestPrevMenu::ShowRest(std::int32_t item) {
  TKestPrevImages* button = Button(item);
  if (button == nullptr) return;
  const Item& it = items_[static_cast<std::size_t>(item)];
  if (!it.visible) {
    button->Show({}, false);
    return;
  }
  // A disabled button without a disabled picture keeps its normal one.
  const std::string& picture = !it.enabled && !it.file.disabled.empty() ? it.file.disabled : it.file.normal;
  button->Show(picture, true);
}

TKestPrevImages* TKestPrevMenu::ShowPreview(std::int32_t item, const std::string& source, bool loop, std::int32_t offset) {
  Item& it = items_[static_cast<std::size_t>(item)];
  TKestPrevImages* preview = Preview(item);
  if (source.empty()) {
    // An empty source frees the preview child and forgets its id, so the next preview makes a new
    // one.
    if (preview) Owner().Free(preview->Id());
    it.preview = kNoObject;
    return nullptr;
  }
  if (preview == nullptr) {
    preview = &Owner().Create<TKestPrevImages>();
    preview->SetName(Owner().UniqueName("\x01" + Name() + "\x01"));
    preview->SetParent(this);
    preview->SetLeft(it.file.preview_x);
    preview->SetTop(it.file.preview_y);
    it.preview = preview->Id();
  }
  preview->SetPriorityOffset(offset);
  preview->Show(source, loop);
  return preview;
}

void TKestPrevMenu::SetHover(std::int32_t item) {
  // A running click animation keeps the pictures as they are.
  if (item == hover_ || busy_ || !clicking_.empty()) return;
  // Event arguments: the item's name and its index as text.
  const auto args = [this](std::int32_t i) {
    return std::vector<std::string>{items_[static_cast<std::size_t>(i)].name, IntToText(i)};
  };
  if (ValidItem(hover_)) {
    const Item& it = items_[static_cast<std::size_t>(hover_)];
    const std::string& leave = it.enabled ? it.file.leave : it.file.disabled_leave;
    TKestPrevImages* button = Button(hover_);
    // The leave picture plays once; with none, or on a hidden button, the button returns to its
    // rest picture.
    if (button && it.visible && !leave.empty())
      button->Show(leave, false);
    else
      ShowRest(hover_);
    ShowPreview(hover_, it.enabled ? it.file.leave_preview : it.file.disabled_leave_preview, false, 0);
    RaiseEvent(PR_ONMAPOUT, args(hover_), Duplicates::Queue);
  }
  // An invalid item, such as the -1 from MouseOut, leaves no button under the pointer.
  hover_ = ValidItem(item) ? item : -1;
  if (hover_ >= 0) {
    const Item& it = items_[static_cast<std::size_t>(hover_)];
    const std::string& picture = it.enabled ? it.file.hover : it.file.disabled_hover;
    TKestPrevImages* button = Button(hover_);
    if (button && it.visible && !picture.empty())
      button->Show(picture, true);
    else
      ShowRest(hover_);
    ShowPreview(hover_, it.enabled ? it.file.enter_preview : it.file.disabled_enter_preview, true, 1);
    RaiseEvent(PR_ONMAPIN, args(hover_), Duplicates::Queue);
  }
}

std::int32_t TKestPrevMenu::ItemAtPointer() {
  TKestBase* base = GetBase();
  if (base == nullptr) return -1;
  // The first visible button in item order whose picture is hit wins, so where buttons overlap the
  // lower index is taken.
  for (std::int32_t i = 0; i < Count(); ++i) {
    TKestPrevImages* button = Button(i);
    if (button && items_[static_cast<std::size_t>(i)].visible && button->Hits(base->PointerX(), base->PointerY())) return i;
  }
  return -1;
}

TKestControl* TKestPrevMenu::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  // An ignore-mouse value of 8 or more rejects every hit; otherwise its bit must be set in modes.
  // For example, a value of 2 passes only when modes holds the bit 4.
  if (!GetVisible() || IgnoreMouse() >= 8 || (modes & (1u << IgnoreMouse())) == 0) return nullptr;
  const Rect r = GetScreenRect();
  if (x >= r.left && y >= r.top && x < r.right && y < r.bottom) return this;
  // A button may reach past the menu's own rectangle: it is still the menu's.
  for (std::int32_t i = 0; i < Count(); ++i)
    if (TKestPrevImages* button = Button(i); button && items_[static_cast<std::size_t>(i)].visible && button->Hits(x, y)) return this;
  return nullptr;
}

void TKestPrevMenu::MouseMove() {
  SetHover(ItemAtPointer());
  TKestControl::MouseMove();
}

void TKestPrevMenu::MouseOut(TKestControl* next) {
  SetHover(-1);
  TKestControl::MouseOut(next);
}

void TKestPrevMenu::LBtnDown() {
  TKestBase* base = GetBase();
  // Left clicks are taken when nothing is ignored or when only right clicks are.
  const bool takes_left = IgnoreMouse() == IM_NONE || IgnoreMouse() == IM_RCLICK;
  if (!takes_left || IsPaused() || base == nullptr) {
    TKestControl::LBtnDown();
    return;
  }
  // A click moves the pointer in the same frame: the button under it is the one pressed.
  SetHover(ItemAtPointer());
  pressed_ = hover_;
  RaiseEvent(PR_ONLBTNDOWN, RelativePointer(), Duplicates::Queue);
  // The menu holds the pointer until the button is released.
  base->left_click = false;
  base->capture_flags |= 4;
}

void TKestPrevMenu::LBtnUp() {
  // pressed_ is cleared before anything else, so each release ends the press even when nothing is
  // chosen.
  const std::int32_t pressed = std::exchange(pressed_, -1);
  SetHover(ItemAtPointer());
  // Press on item 2, slide to item 3 and release: 2 is not 3, so nothing is chosen.
  if (pressed >= 0 && pressed == hover_ && Selectable(pressed) && !busy_ && clicking_.empty()) Choose(pressed);
  TKestControl::LBtnUp();
}

bool TKestPrevMenu::Selectable(std::int32_t item) const {
  return ValidItem(item) && items_[static_cast<std::size_t>(item)].enabled && items_[static_cast<std::size_t>(item)].visible &&
         !IsPaused();
}

void TKestPrevMenu::Choose(std::int32_t item) {
  const Item& it = items_[static_cast<std::size_t>(item)];
  // Only the animations that started are waited for: a picture that is missing, or that has
  // nothing to play, would otherwise keep the menu busy for good.
  if (TKestPrevImages* button = Button(item); button && !it.file.clicked.empty()) {
    button->Show(it.file.clicked, false);
    if (button->Running()) clicking_.push_back(button->Id());
  }
  if (TKestPrevImages* preview = ShowPreview(item, it.file.click_preview, false, 2); preview && preview->Running())
    clicking_.push_back(preview->Id());
  // The scene list learns of the selection before the PR_ONSELECT handler is raised.
  Owner().ReportSelection(it.name, item);
  RaiseEvent(PR_ONSELECT, {it.name, IntToText(item)}, Duplicates::Skip);
  chosen_ = item;
  busy_ = true;
  // With no animation running, the choice finishes in the same call.
  if (clicking_.empty()) Finish();
}

void TKestPrevMenu::Finish() {
  // With auto scrap, busy_ stays true; Update ends the menu once its select event no longer waits.
  if (AutoScrap()) {
    finished_ = true;  // stays busy until it goes
    return;
  }
  busy_ = false;
  if (ValidItem(chosen_))
    RaiseEvent(PR_ONPLAYEND, {items_[static_cast<std::size_t>(chosen_)].name, IntToText(chosen_)}, Duplicates::Queue);
  chosen_ = -1;
}

bool TKestPrevMenu::Update(std::int32_t frame_time) {
  if (!clicking_.empty()) {
    // An id is dropped when it no longer resolves to a picture or its picture stopped running; the
    // last drop finishes the choice.
    std::erase_if(clicking_, [this](ObjectId id) {
      auto* picture = dynamic_cast<TKestPrevImages*>(Owner().Resolve(id));
      return picture == nullptr || !picture->Running();
    });
    if (clicking_.empty()) Finish();
  }
  // Gone once nothing of it waits: the choice's handler still runs.
  if (finished_ && !HasWaitingEvent(PR_ONSELECT)) return true;
  return TKestControl::Update(frame_time);
}

bool TKestPrevMenu::RightClickClose() {
  // Refused while a choice runs, and when right clicks are ignored. Otherwise the selection is
  // reported as empty with index -1 and the menu is marked for deletion.
  if (busy_ || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_LCLICK)) return false;
  Owner().ReportSelection("", -1);
  Owner().MarkPendingDelete(*this);
  return true;
}

void TKestPrevMenu::KeyRepeat() {
  if (!busy_ && clicking_.empty() && !IsPaused() && !items_.empty()) {
    const std::int32_t count = Count();
    // Left and Up step back, Right and Down forward, wrapping, over the buttons that can be
    // chosen; from no button the first or the last of them.
    for (const std::uint8_t key : {std::uint8_t{37}, std::uint8_t{38}, std::uint8_t{39}, std::uint8_t{40}}) {
      // Each arrow pressed or repeated this frame is applied in turn, so two held arrows both
      // step.
      if (!Owner().KeyPressedOrRepeated(key) && !Owner().KeyPressed(key)) continue;
      const bool back = key == 37 || key == 38;
      // From no button: stepping back starts at count, stepping forward at -1. With 5 buttons the
      // first back step gives 4 and the first forward step gives 0. From button 0 back, (-1 % 5 +
      // 5) % 5 = 4; the double modulo keeps a negative remainder in range.
      const std::int32_t start = hover_ < 0 ? (back ? count : -1) : hover_;
      // At most count tries: when no button can be chosen, the hover stays as it was.
      for (std::int32_t step = 1; step <= count; ++step) {
        const std::int32_t next = ((start + (back ? -step : step)) % count + count) % count;
        if (Selectable(next)) {
          SetHover(next);
          break;
        }
      }
    }
    // With no hover, -1 is not selectable, so Enter and Space do nothing.
    if ((Owner().KeyPressed(13) || Owner().KeyPressed(32)) && Selectable(hover_)) Choose(hover_);
  }
  TKestControl::KeyRepeat();
}

void TKestPrevMenu::SetEnabled(std::int32_t item, bool enabled) {
  // Callers pass a valid index: SetItemFlag checks it, and LoadFromStream stays below
  // items_.size().
  items_[static_cast<std::size_t>(item)].enabled = enabled;
  ShowRest(item);
}

void TKestPrevMenu::SetItemVisible(std::int32_t item, bool visible) {
  items_[static_cast<std::size_t>(item)].visible = visible;
  // The child's own visibility follows, and ShowRest then clears the picture of a hidden button.
  if (TKestPrevImages* button = Button(item)) button->SetVisible(visible);
  ShowRest(item);
}

std::optional<bool> TKestPrevMenu::GetItemFlag(ItemFlag flag, std::int32_t item) const {
  if (!ValidItem(item)) return std::nullopt;
  const Item& it = items_[static_cast<std::size_t>(item)];
  switch (flag) {
    case ItemFlag::Enabled: return it.enabled;
    case ItemFlag::Visible: return it.visible;
    // Items have no checked state here, so the answer is the same as for an invalid item.
    case ItemFlag::Checked: return std::nullopt;
  }
  return std::nullopt;
}

bool TKestPrevMenu::SetItemFlag(ItemFlag flag, std::int32_t item, bool value) {
  // False for an invalid item or the checked flag, which is not kept.
  if (!ValidItem(item) || flag == ItemFlag::Checked) return false;
  if (flag == ItemFlag::Enabled)
    SetEnabled(item, value);
  else
    SetItemVisible(item, value);
  return true;
}

std::int32_t TKestPrevMenu::IndexOfItemName(const std::string& name) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

std::optional<PropValue> TKestPrevMenu::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_COUNT: return Count();
    case PR_TEXT: {
      std::string names;
      // Names are joined by CR LF, with no separator after the last.
      for (std::size_t i = 0; i < items_.size(); ++i) names += (i ? "\r\n" : "") + items_[i].name;
      return names;
    }
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestPrevMenu::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_COUNT:
    // Count and text come from the menu file, so writes to them are ignored.
    case PR_TEXT: return;  // follow the menu file
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestPrevMenu::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  // Read through TKestObject's ReadProperty, bypassing this class's overrides; an unset property
  // is saved as empty text or false.
  const auto text = [this](std::uint8_t id) { return AsStr(TKestObject::ReadProperty(id).value_or(std::string())); };
  const auto flag = [this](std::uint8_t id) { return AsBool(TKestObject::ReadProperty(id).value_or(false)); };
  out.LString(source_);
  for (std::uint8_t id : {PR_AUTOSCRAP, PR_RCLICKSCRAP, PR_PAUSED}) out.Bool(flag(id));
  for (std::uint8_t id : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONIDLE, PR_ONSELECT, PR_ONPLAYEND}) out.LString(text(id));
  const auto flags = [&](bool Item::*member) {
    out.I32(Count());
    for (const Item& item : items_) out.Bool(item.*member);
  };
  // Each flag list is its count followed by one Bool per item: enabled from version 127, visible
  // from version 132.
  if (version > 126) flags(&Item::enabled);
  if (version > 131) flags(&Item::visible);
}

void TKestPrevMenu::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  for (std::uint8_t id : {PR_AUTOSCRAP, PR_RCLICKSCRAP, PR_PAUSED}) stored_[id] = in.Bool();
  for (std::uint8_t id : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONIDLE, PR_ONSELECT, PR_ONPLAYEND}) stored_[id] = in.LString();
  // The menu is rebuilt after the stored properties are read and before the flags, so the flags
  // apply to the new buttons.
  SetSource(source);
  // The stored flags apply to the buttons the menu file gives now; extra ones are read and
  // dropped, missing ones stay 1.
  const auto flags = [&](void (TKestPrevMenu::*apply)(std::int32_t, bool), std::string_view what) {
    const std::size_t count = in.Count(in.I32(), 1, what);
    for (std::size_t i = 0; i < count; ++i) {
      const bool value = in.Bool();
      // Values past the current buttons are still read, which keeps the stream in step for
      // whatever follows.
      if (i < items_.size()) (this->*apply)(static_cast<std::int32_t>(i), value);
    }
  };
  if (version > 126) flags(&TKestPrevMenu::SetEnabled, "enabled buttons");
  if (version > 131) flags(&TKestPrevMenu::SetItemVisible, "visible buttons");
}

}  // namespace kest
