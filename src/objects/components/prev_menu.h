#pragma once
// TKestPrevMenu (LT_PREVMENU): picture buttons laid out by a menu file (PR_SOURCE, see
// images/prev_menu_file.h), each with a preview shown elsewhere while the pointer is on it.
//
// Every button is an item and a TKestPrevImages child of the menu, named after UniqueName of the
// menu's name between two 0x01 bytes (internal: never saved; the menu file rebuilds them). A
// button shows its normal picture; under the pointer its hover picture, when it leaves its leave
// picture once; a disabled button the disabled forms of each. Each button has one preview child at
// its preview position, made when first needed: the enter preview loops (priority offset 1), the
// leave preview plays once (offset 0), the click preview once (offset 2); a preview without a
// path deletes the child.
//
// A press on a button and its release on the same button choose it ("@SelStr", "@SelIndex",
// PR_ONSELECT with the name and the number): the clicked picture and the click preview play once,
// and the menu is busy until every animation that started ended. Then it goes (PR_AUTOSCRAP, once
// none of its events waits) or raises PR_ONPLAYEND (name, number). The keys step between the
// enabled, visible buttons (Left/Up back, Right/Down forward, wrapping); Enter or Space choose.

#include <string>
#include <vector>

#include "images/prev_menu_file.h"
#include "objects/components/images.h"
#include "objects/object.h"

namespace kest {

// A picture of a preview menu: a button or a preview. It takes no pointer of its own (the menu
// does) and raises no events.
class TKestPrevImages : public TKestImages {
 public:
  explicit TKestPrevImages(TKestBaseList& owner) : TKestImages(owner, LT_IMAGES) {}
  bool WantsAutoName() const override { return false; }

  // Shows `source` (a ".zel" picture or a ".kmt" motion) from its start, looping or once; an
  // empty name shows nothing.
  void Show(const std::string& source, bool loop);
  // Whether a picture shown once is still playing.
  bool Running() const;
  // Whether the point lies on the shown picture (its mask followed when it captures by mask).
  bool Hits(std::int64_t x, std::int64_t y);
  TKestControl* HitTest(std::int64_t, std::int64_t, MouseModes) override { return nullptr; }
};

class TKestPrevMenu : public TKestControl {
 public:
  explicit TKestPrevMenu(TKestBaseList& owner);
  ~TKestPrevMenu() override;

  bool IsBusy() const override { return busy_; }
  bool Update(std::int32_t frame_time) override;
  bool RightClickClose() override;
  TKestControl* HitTest(std::int64_t x, std::int64_t y, MouseModes modes) override;
  void MouseMove() override;
  void MouseOut(TKestControl* next) override;
  void LBtnDown() override;
  void LBtnUp() override;
  void KeyRepeat() override;
  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  std::optional<bool> GetItemFlag(ItemFlag flag, std::int32_t item) const override;
  bool SetItemFlag(ItemFlag flag, std::int32_t item, bool value) override;
  std::int32_t IndexOfItemName(const std::string& name) const override;

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  std::int32_t HoverItem() const { return hover_; }
  std::int32_t PressedItem() const { return pressed_; }
  // The click animations still running.
  std::int32_t ClickCounter() const { return static_cast<std::int32_t>(clicking_.size()); }
  TKestPrevImages* Button(std::int32_t item) const;
  TKestPrevImages* Preview(std::int32_t item) const;

 private:
  struct Item {
    PrevMenuButton file;  // the paths resolved to project file names
    std::string name;
    ObjectId button = kNoObject, preview = kNoObject;
    bool enabled = true, visible = true;
  };

  void SetSource(const std::string& name);
  void ClearItems();
  bool ValidItem(std::int32_t item) const { return item >= 0 && item < Count(); }
  // The picture an item shows at rest: its normal or disabled normal picture, nothing when hidden.
  void ShowRest(std::int32_t item);
  // The item's preview child plays `source` (none deletes the child).
  TKestPrevImages* ShowPreview(std::int32_t item, const std::string& source, bool loop, std::int32_t offset);
  void SetHover(std::int32_t item);
  std::int32_t ItemAtPointer();
  void Choose(std::int32_t item);
  // After a choice, once every click animation ended: go, or raise PR_ONPLAYEND.
  void Finish();
  void SetEnabled(std::int32_t item, bool enabled);
  void SetItemVisible(std::int32_t item, bool visible);
  bool Selectable(std::int32_t item) const;

  std::string source_;
  std::vector<Item> items_;
  std::int32_t hover_ = -1, pressed_ = -1, chosen_ = -1;
  // The children whose click animation started and has not ended yet.
  std::vector<ObjectId> clicking_;
  bool busy_ = false;
  bool finished_ = false;  // chosen with PR_AUTOSCRAP and done: goes once nothing of it waits
};

}  // namespace kest
