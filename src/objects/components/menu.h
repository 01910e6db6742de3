#pragma once
// TKestCustomListBox and TKestMenu: a list of text items (one per line of PR_TEXT), each drawn by
// two label lists (normal and hover look), in a frame, with a scroll bar when there are more
// items than PR_ROWCOUNT rows, check marks, the pointer and the keyboard to choose, and (menus)
// an open and close animation of PR_DELAY ms.
//
// Drawing, in order, clipped to the animated height: the PR_COLOR fill, the BorderWidth frame in
// PR_BORDERCOLOR, the nine border pictures inside it (corners in the corners; the edges and the
// centre tiled, each from the end its alignment names), a PR_HOVERCOLOR bar behind the hovered row, the check column and the labels
// aligned by PR_HALIGN, the scroll bar. The geometry is list_layout.h's.
//
// Menu states (MenuState): 0 open; 10 close requested (turns into LP_STOPFADE); 100–102 opening
// (lay out, PR_ONOPENING, grow from 0 over PR_DELAY, PR_ONOPENED); 200–201 closing (PR_ONCLOSING,
// shrink, PR_ONCLOSED); 300–301 closing at once (both events); 302 closed: the menu is destroyed
// once none of its events waits in the queue (PR_ONSELECT, PR_ONCLOSING, PR_ONCLOSED), so a
// choice made just before the close is never lost.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "objects/components/images.h"
#include "objects/components/list_layout.h"
#include "objects/kinds.h"
#include "objects/object.h"

namespace kest {

class TFontPixelManager;
class TVxLabelList;

// The fake glyphs, for a scene list without a glyph cache (a tool or a test that connected none).
TFontPixelManager& FallbackGlyphs();

class TKestCustomListBox : public TKestControl {
 public:
  TKestCustomListBox(TKestBaseList& owner, std::uint8_t kind);
  ~TKestCustomListBox() override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;
  bool Update(std::int32_t frame_time) override;

  void MouseMove() override;
  void MouseOut(TKestControl* next) override;
  void LBtnDown() override;
  void LBtnUp() override;
  void MouseDrag() override;
  void KeyRepeat() override;

  std::optional<bool> GetItemFlag(ItemFlag flag, std::int32_t item) const override;
  bool SetItemFlag(ItemFlag flag, std::int32_t item, bool value) override;

  const std::vector<std::string>& Items() const { return items_; }
  std::int32_t HoverIndex() const { return hover_index_; }
  std::int32_t TopIndex() const { return top_index_; }
  std::int32_t SelectedIndex() const { return index_; }
  // Lays out when needed: sets the width and, unless an animation owns it, the height.
  void LayOutIfNeeded();
  ListLayout CurrentLayout() const;
  ListFrame Frame() const;
  ListContent Content() const;

 protected:
  void PaintSelf(TCustomDIBX& target) override;
  // Chooses `item`: PR_INDEX, "@SelStr"/"@SelIndex" and PR_ONSELECT (unless one waits).
  virtual void Select(std::int32_t item);
  // Whether the keys and the pointer choose (a closing menu does not).
  virtual bool TakesInput() const { return !disabled_; }
  virtual std::int32_t HoverColor() const { return -1; }
  // The height the layout gives the object (a menu that is animating keeps its own).
  virtual bool LayoutSetsHeight() const { return true; }
  // The menu state a save stream keeps (0 for a plain list box), and its restoring.
  virtual std::int32_t SavedState() const { return 0; }
  virtual void RestoreState(std::int32_t /*state*/) {}
  void SetHover(std::int32_t item);
  // Adds the part of the list inside `part` (screen coordinates) to the dirty list.
  void InvalidatePart(const Rect& part);
  void SetTopIndex(std::int64_t top);
  void SetText(const std::string& text);
  TVxLabelList* Labels(bool hover) const { return hover ? hover_labels_.get() : labels_.get(); }

  bool disabled_ = false;
  bool needs_layout_ = true;
  std::int32_t index_ = -1;

 private:
  void EnsureLabels();
  // The shown frame of border picture `i` (0 top-left .. 8 bottom-right, row by row), or none.
  TCustomDIBX* BorderFrame(std::size_t i) const;
  void PaintBorder(TCustomDIBX& target, const Rect& inside);
  // Steps the animated border pictures; a changed frame repaints the list.
  void AnimateBorders(std::int32_t frame_time);
  void SetPicture(TKestImageList& pictures, std::string& source, const std::string& name);
  void PaintScrollBar(TCustomDIBX& target, const Rect& screen, const ListLayout& layout, const ListContent& content);
  void StepBar(std::int32_t mode);
  bool PointerOnPressedPart() const;

  std::string text_;
  std::vector<std::string> items_;
  std::vector<std::uint8_t> checks_;
  std::unique_ptr<TVxLabelList> labels_, hover_labels_;
  std::int32_t border_width_ = 0, border_color_ = -1, margin_x_ = 0, margin_y_ = 0, spacing_ = 0;
  std::int32_t row_count_ = 1, top_index_ = 0, hover_index_ = -1, alpha_ = 255, halign_ = 0;
  std::array<std::string, 9> border_sources_;
  std::array<std::int32_t, 6> border_aligns_{};
  std::array<TKestImageList, 9> border_pictures_;
  std::array<std::int32_t, 9> border_frame_{}, border_time_left_{};
  std::string scroll_source_, check_source_;
  // The scroll picture: four equal cells side by side (up arrow, down arrow, track, thumb).
  TKestImageList scroll_pictures_, check_pictures_;
  // Scroll bar: -1 none, 0 thumb drag, 1 up arrow, 2 down arrow, 3 page up, 4 page down, 5 item.
  std::int32_t drag_mode_ = -1;
  std::int64_t drag_offset_ = 0;
  std::int32_t repeat_timer_ = 0;
  std::int32_t last_frame_ms_ = 16;  // the last update's frame time, for the arrows' repeat
};

class TKestMenu : public TKestCustomListBox {
 public:
  explicit TKestMenu(TKestBaseList& owner);

  bool IsBusy() const override { return busy_; }
  bool Update(std::int32_t frame_time) override;
  bool RightClickClose() override;
  void RBtnDown() override;
  void KeyRepeat() override;
  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;

  std::uint8_t GetPlayMode() const override { return play_mode_; }
  void SetPlayMode(std::uint8_t mode) override;
  // A menu opens once made: animated when it has a PR_DELAY, at once otherwise.
  void Created() override { SetPlayMode(delay_ != 0 ? LP_PLAYFADE : LP_PLAY); }
  std::int32_t MenuState() const { return state_; }
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;
  std::int32_t FullHeight() const { return full_height_; }

 protected:
  void Select(std::int32_t item) override;
  bool TakesInput() const override { return !disabled_ && play_mode_ != LP_STOP && play_mode_ != LP_STOPFADE; }
  std::int32_t HoverColor() const override { return hover_color_; }
  bool LayoutSetsHeight() const override { return state_ == 0 && play_mode_ != LP_STOP; }
  std::int32_t SavedState() const override { return state_; }
  void RestoreState(std::int32_t state) override;

 private:
  // Queues the event whether or not the menu is busy (its own open and close events).
  void Announce(std::uint8_t id);
  bool AnyWaiting() const;

  std::int32_t state_ = 0;
  std::int32_t full_height_ = 0;
  std::int64_t clock_ = 0, state_time_ = 0;
  std::int32_t delay_ = 0, hover_color_ = -1;
  bool busy_ = false;
  std::uint8_t play_mode_ = LP_STOP;
};

}  // namespace kest
