/*
 * Works out a list box's geometry from plain numbers, apart from the object. LayOutList comes
 * first: it gives the size, the rows' area and the scroll bar rectangle. ItemAt and
 * ScrollBarGeometry take that layout, BarPartAt takes both results, and TopIndexForThumb takes the
 * bar geometry; MoveByKey and FadeHeight stand alone. Every input passes through the clamping
 * helpers, so no sum of them can overflow 64 bits.
 */
#include "objects/components/list_layout.h"

#include <algorithm>

namespace kest {
namespace {

// Negative values count as 0 and large ones are capped, so a sum of a dozen of them stays small.
std::int64_t NonNegative(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, kMaxListSide); }
std::int32_t Side(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMaxListSide)); }
// Coordinates are clamped to [-kMaxListSide, 2 * kMaxListSide] so the cast to 32 bits cannot wrap,
// even when the summed width exceeds kMaxListSide.
std::int32_t Coord(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kMaxListSide, 2 * kMaxListSide)); }

}  // namespace

std::int64_t EffectiveRowCount(std::int64_t row_count) { return std::clamp<std::int64_t>(row_count, 1, kMaxListSide); }

std::int64_t ClampTopIndex(std::int64_t top, std::int64_t item_count, std::int64_t row_count) {
  // The top index runs from 0 to items minus rows: 10 items and 4 rows allow 0..6, and 3 items
  // with 4 rows allow only 0.
  return std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(item_count - EffectiveRowCount(row_count), 0));
}

ListLayout LayOutList(const ListFrame& f, const ListContent& c) {
  ListLayout layout;
  const std::int64_t row_count = EffectiveRowCount(c.row_count);
  const std::int64_t line = NonNegative(c.line_height), spacing = NonNegative(f.spacing);
  const std::int64_t bw = NonNegative(f.border_width), mx = NonNegative(f.margin_x), my = NonNegative(f.margin_y);
  // With 5 rows and 3 items, 3 rows are laid out and there is no scroll bar; a negative item count
  // gives 0 rows.
  layout.rows = std::min(row_count, std::max<std::int64_t>(c.item_count, 0));
  layout.scroll_bar = c.item_count > row_count;
  // The bar takes width only when there are more items than rows.
  const std::int64_t bar = layout.scroll_bar ? NonNegative(f.scroll_cell_width) : 0;
  const std::int64_t left_side = bw + NonNegative(f.border_left), right_side = bw + NonNegative(f.border_right);
  const std::int64_t top_side = bw + NonNegative(f.border_top), bottom_side = bw + NonNegative(f.border_bottom);
  // Spacing lies only between rows: 3 rows of 20 with spacing 4 give 60 + 8 = 68.
  const std::int64_t rows_height = layout.rows * line + std::max<std::int64_t>(layout.rows - 1, 0) * spacing;
  const std::int64_t width =
      NonNegative(c.widest_label) + left_side + right_side + 2 * mx + bar + NonNegative(f.check_width);
  const std::int64_t height = rows_height + top_side + bottom_side + 2 * my;
  layout.width = Side(width);
  layout.height = Side(height);
  layout.items = {Coord(left_side + mx), Coord(top_side + my), Coord(width - right_side - bar - mx),
                  Coord(top_side + my + rows_height)};
  // The bar spans the margins as well, from the inner top border edge to the inner bottom one; a
  // zero scroll_cell_width leaves it empty.
  if (bar > 0) layout.bar = {Coord(width - right_side - bar), Coord(top_side), Coord(width - right_side), Coord(height - bottom_side)};
  return layout;
}

std::int32_t ItemAt(const ListLayout& layout, const ListFrame& f, const ListContent& c, std::int64_t x, std::int64_t y) {
  const Rect& items = layout.items;
  const std::int64_t half = NonNegative(f.spacing) / 2;
  if (layout.rows <= 0 || x < items.left || x >= items.right || y < items.top - half || y >= items.bottom + half) return -1;
  const std::int64_t pitch = NonNegative(c.line_height) + NonNegative(f.spacing);
  if (pitch <= 0) return -1;
  // Row k's top (k = 0 .. RowCount) lies at items.top - half + k * pitch; count those at or above y.
  const std::int64_t at_or_above = std::min((y - (items.top - half)) / pitch + 1, EffectiveRowCount(c.row_count) + 1);
  const std::int64_t index = c.top_index - 1 + at_or_above;
  // The count can name the row above the first shown one, or one past the last: no item.
  if (index < c.top_index || index >= c.top_index + layout.rows || index >= c.item_count) return -1;
  return static_cast<std::int32_t>(index);
}

BarGeometry ScrollBarGeometry(const ListLayout& layout, const ListFrame& f, const ListContent& c) {
  BarGeometry g;
  if (layout.bar.IsEmpty()) return g;
  // The arrows take at most half the bar each, so the track length is never negative.
  g.arrow = std::min<std::int64_t>(NonNegative(f.scroll_cell_height), layout.bar.Height() / 2);
  g.track_top = layout.bar.top + g.arrow;
  g.track_bottom = layout.bar.bottom - g.arrow;
  const std::int64_t track = g.track_bottom - g.track_top;
  const std::int64_t rows = EffectiveRowCount(c.row_count);
  const std::int64_t count = std::max<std::int64_t>(c.item_count, 1);
  // The thumb is the shown share of the track, at least an arrow high: a track of 100 with 4 of 10
  // rows shown gives 40.
  g.thumb_length = std::min(track, std::max(g.arrow, track * std::min(rows, count) / count));
  const std::int64_t hidden = c.item_count - rows;
  const std::int64_t travel = track - g.thumb_length;
  // Example: travel 60, 6 hidden items, top index 3 give a thumb 30 below the track top.
  g.thumb_top = g.track_top + (hidden > 0 && travel > 0 ? travel * ClampTopIndex(c.top_index, c.item_count, rows) / hidden : 0);
  return g;
}

BarPart BarPartAt(const ListLayout& layout, const BarGeometry& g, std::int64_t x, std::int64_t y) {
  const Rect& bar = layout.bar;
  if (bar.IsEmpty() || x < bar.left || x >= bar.right || y < bar.top || y >= bar.bottom) return BarPart::None;
  // The arrows are tested before the thumb, so they win wherever the track is empty.
  if (y < g.track_top) return BarPart::UpArrow;
  if (y >= g.track_bottom) return BarPart::DownArrow;
  if (y < g.thumb_top) return BarPart::PageUp;
  if (y >= g.thumb_top + g.thumb_length) return BarPart::PageDown;
  return BarPart::Thumb;
}

std::int64_t TopIndexForThumb(const BarGeometry& g, const ListContent& c, std::int64_t thumb_top) {
  const std::int64_t hidden = c.item_count - EffectiveRowCount(c.row_count);
  const std::int64_t travel = g.track_bottom - g.track_top - g.thumb_length;
  if (hidden <= 0 || travel <= 0) return 0;
  const std::int64_t moved = std::clamp<std::int64_t>(thumb_top - g.track_top, 0, travel);
  // Adding half the travel rounds to the nearest index: moved 25 of travel 60 with 6 hidden gives
  // (150 + 30) / 60 = 3.
  return std::clamp<std::int64_t>((moved * hidden + travel / 2) / travel, 0, hidden);
}

ListMove MoveByKey(std::uint8_t key, std::int64_t hover, const ListContent& c) {
  const std::int64_t rows = EffectiveRowCount(c.row_count), last = c.item_count - 1;
  ListMove move{hover, c.top_index};
  // An empty list has no hover item and a top of 0 for any key.
  if (c.item_count <= 0) return {-1, 0};
  // A hover outside the items counts as none: Up and Page Up go to the last item, Down and Page
  // Down to the first.
  const bool none = hover < 0 || hover > last;
  switch (key) {
    case 38: move.hover = none ? last : std::max<std::int64_t>(hover - 1, 0); break;
    case 40: move.hover = none ? 0 : std::min(hover + 1, last); break;
    case 33: move.hover = none ? last : std::max<std::int64_t>(hover - rows, 0); break;
    case 34: move.hover = none ? 0 : std::min(hover + rows, last); break;
    // Any other key returns the hover and top unchanged, without clamping the top.
    default: return move;
  }
  // The top moves only far enough to show the new hover: 4 rows, top 0 and hover 4 give top 1.
  if (move.hover != hover) {
    if (move.hover < move.top) move.top = move.hover;
    else if (move.hover >= move.top + rows) move.top = move.hover - rows + 1;
  }
  move.top = ClampTopIndex(move.top, c.item_count, rows);
  return move;
}

std::int32_t FadeHeight(std::int64_t elapsed, std::int64_t full, std::int64_t delay, bool opening) {
  full = NonNegative(full);
  // A delay of 0 or less, or a finished fade, gives the end height at once.
  if (delay <= 0 || elapsed >= delay) return static_cast<std::int32_t>(opening ? full : 0);
  // The height changes linearly: 50 ms of 200 with full 80 gives 20 while opening and 60 while
  // closing.
  const std::int64_t grown = std::max<std::int64_t>(elapsed, 0) * full / delay;
  return static_cast<std::int32_t>(opening ? grown : full - grown);
}

}  // namespace kest
