#pragma once
// Laid-out message text: pages of rows of placed elements, and the state of revealing a page.
//
// A page refers to its word's elements by index, so the word's list must not change while the
// page lives (VAR values are expanded before layout and collapsed after the pages are freed).
// What changes per element as the page is shown (its opacity, whether the mouse is over its
// link, the rectangle its glyph covers) is kept in the page's cells, not in the elements: the
// same element list can be laid out again into other pages.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/geometry.h"

namespace kest {

class TCustomDIBX;

// A picture an IMG element shows, given by the word's owner (from the image cache).
class WordImage {
 public:
  virtual ~WordImage() = default;
  virtual std::int32_t Width() const = 0;   // of the first frame
  virtual std::int32_t Height() const = 0;
  // The frame shown now; null when there is nothing to draw.
  virtual TCustomDIBX* Frame() = 0;
  // Whether the picture has more than one frame to animate.
  virtual bool Animated() const = 0;
  virtual void StartAnimation() = 0;
  virtual void StopAnimation() = 0;
  // One frame step of the animation; true when the shown frame changed.
  virtual bool Advance(std::int32_t elapsed_ms) = 0;
};

inline constexpr std::uint32_t kNoElement = std::numeric_limits<std::uint32_t>::max();

// One element placed on a row (left and top relative to the row). An indent filler has no
// element, only a width.
struct TWdCell {
  std::uint32_t element = kNoElement;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t opacity = 0;  // 0..255; nothing is shown before the reveal reaches it
  bool hover = false;        // the mouse is over its link
  bool fading = false;       // on the page's fading list
  Rect drawn;                // page coordinates of what its rendering touched
};

struct TWdRow {
  std::int32_t left = 0;  // relative to the page
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t left_bound = 0;
  std::int32_t right_bound = 0;
  std::uint8_t alignment = 1;
  std::int32_t base_height = 0;  // c: the tallest element that has no vertical alignment
  std::int32_t above = 0;        // room above c for images aligned higher
  std::int32_t below = 0;
  std::vector<TWdCell> cells;
  // Whether the row holds anything besides its indent filler.
  bool HoldsElements() const { return !cells.empty() && (cells.size() > 1 || cells[0].element != kNoElement); }
};

// Where a cell sits: row and cell index on its page.
struct CellRef {
  std::uint32_t row = 0;
  std::uint32_t cell = 0;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// The reveal of one page, frame by frame.
struct PageReveal {
  std::int32_t scroll = 0;  // when the word does not page, how far the owner scrolled
  std::optional<CellRef> hover;  // first cell of the link run under the mouse
  std::vector<CellRef> fading;
  std::int32_t budget = 0;  // milliseconds the reveal may still spend before its next element
  std::uint32_t row = 0;    // the next element to reveal
  std::uint32_t cell = 0;
  std::int32_t start_delay = 0;  // frames before the reveal starts
  std::string pending_events;    // event values fired, tab-separated, waiting for the fade
  std::int64_t fade_accumulator = 0;
  bool finished = false;
  std::vector<CellRef> animated;  // revealed images with frames
  bool event_fired = false;
};

struct TWdPage {
  std::int32_t width = 0;
  std::int32_t height = 0;  // the lowest row's bottom
  std::vector<TWdRow> rows;
  PageReveal reveal;

  TWdCell& At(CellRef at) { return rows[at.row].cells[at.cell]; }
  const TWdCell& At(CellRef at) const { return rows[at.row].cells[at.cell]; }
  // Whether rows remain to be revealed.
  bool RowsRemain() const { return reveal.row < rows.size(); }
};

// The element indexes of the page's first and last element; last is -1 when it holds none.
inline std::pair<std::int32_t, std::int32_t> PageElementRange(const TWdPage& page) {
  std::int32_t first = -1, last = -1;
  for (const TWdRow& row : page.rows)
    for (const TWdCell& cell : row.cells) {
      if (cell.element == kNoElement) continue;
      if (first < 0) first = static_cast<std::int32_t>(cell.element);
      last = static_cast<std::int32_t>(cell.element);
    }
  return {first < 0 ? 0 : first, last};
}

}  // namespace kest
