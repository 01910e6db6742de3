#pragma once
// The geometry of a list box, apart from the object: its size from the labels and the frame, the
// item under the pointer, the scroll bar's parts, keyboard moves and the open and close heights.
// Everything is 64-bit and sizes are clamped to kMaxListSide, so no property value can overflow.
//
// Across, from the left: BorderWidth, the left border picture, MarginX, the check column (the
// check picture's width), the labels, MarginX, the scroll bar (when there are more items than
// rows), the right border picture, BorderWidth. Down: BorderWidth, the top border picture,
// MarginY, the rows (line height each, spacing between), MarginY, the bottom border picture,
// BorderWidth. The scroll bar runs from the top border picture to the bottom one.

#include <cstdint>

#include "render/geometry.h"

namespace kest {

inline constexpr std::int64_t kMaxListSide = 4096;

struct ListFrame {
  std::int64_t border_width = 0;
  std::int64_t margin_x = 0, margin_y = 0;
  std::int64_t spacing = 0;
  std::int64_t border_left = 0, border_right = 0;  // widths of the side border pictures
  std::int64_t border_top = 0, border_bottom = 0;  // heights of the top and bottom ones
  std::int64_t scroll_cell_width = 0;               // 0 without a scroll picture
  std::int64_t scroll_cell_height = 0;
  std::int64_t check_width = 0;
};

struct ListContent {
  std::int64_t widest_label = 0;
  std::int64_t line_height = 0;
  std::int64_t item_count = 0;
  std::int64_t row_count = 1;  // PR_ROWCOUNT; 0 or less counts as 1
  std::int64_t top_index = 0;
};

struct ListLayout {
  std::int32_t width = 0, height = 0;
  std::int64_t rows = 0;  // the smaller of the row count and the item count
  bool scroll_bar = false;
  Rect items;      // the rows' area, relative to the object's top-left
  Rect bar;        // the scroll bar (empty when not shown or without a picture)
};

std::int64_t EffectiveRowCount(std::int64_t row_count);
ListLayout LayOutList(const ListFrame& frame, const ListContent& content);

// The item under (x, y) (relative to the object), -1 for none. The rows' area is widened by half
// a spacing above and below; the answer is clamped to the items shown (an empty row is -1).
std::int32_t ItemAt(const ListLayout& layout, const ListFrame& frame, const ListContent& content, std::int64_t x,
                    std::int64_t y);

// The parts of the scroll bar along its height (relative to the object).
enum class BarPart : std::uint8_t { None, UpArrow, DownArrow, PageUp, PageDown, Thumb };
struct BarGeometry {
  std::int64_t arrow = 0;                    // the arrows' height
  std::int64_t track_top = 0, track_bottom = 0;
  std::int64_t thumb_top = 0, thumb_length = 0;
};
BarGeometry ScrollBarGeometry(const ListLayout& layout, const ListFrame& frame, const ListContent& content);
BarPart BarPartAt(const ListLayout& layout, const BarGeometry& bar, std::int64_t x, std::int64_t y);
// The top index a thumb dragged to `thumb_top` gives: proportional, clamped.
std::int64_t TopIndexForThumb(const BarGeometry& bar, const ListContent& content, std::int64_t thumb_top);
std::int64_t ClampTopIndex(std::int64_t top, std::int64_t item_count, std::int64_t row_count);

// Up (38), Down (40), Page Up (33) and Page Down (34): the new hover item and top index.
struct ListMove {
  std::int64_t hover = -1;
  std::int64_t top = 0;
};
ListMove MoveByKey(std::uint8_t key, std::int64_t hover, const ListContent& content);

// The animated height `elapsed` ms into an open (growing) or close (shrinking) of `delay` ms.
std::int32_t FadeHeight(std::int64_t elapsed, std::int64_t full, std::int64_t delay, bool opening);

}  // namespace kest
