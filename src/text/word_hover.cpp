// Finding what is under the mouse on a page, and showing the link it belongs to in the hover
// colour. A link run is the consecutive elements with the same link text, across rows.

#include <algorithm>

#include "render/glyphs/glyph_placement.h"
#include "text/vx_word.h"

namespace kest {

namespace {

// Half-open test: left and top are inside, right and bottom are not, so a cell with left 10 and
// width 5 covers x from 10 to 14.
bool Contains(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t width,
              std::int32_t height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

// The next and previous cell in reading order.
std::optional<CellRef> NextCell(const TWdPage& page, CellRef at) {
  // Stays on the row while another cell follows; otherwise takes the first cell of the next row
  // that has cells, skipping empty rows, and gives nullopt after the page's last cell.
  if (at.cell + 1 < page.rows[at.row].cells.size()) return CellRef{at.row, at.cell + 1};
  for (std::uint32_t row = at.row + 1; row < page.rows.size(); ++row)
    if (!page.rows[row].cells.empty()) return CellRef{row, 0};
  return std::nullopt;
}

std::optional<CellRef> PreviousCell(const TWdPage& page, CellRef at) {
  if (at.cell > 0) return CellRef{at.row, at.cell - 1};
  // Counts down from the row above without wrapping the unsigned index, and lands on the last cell
  // of the nearest row that has cells.
  for (std::uint32_t row = at.row; row-- > 0;)
    if (!page.rows[row].cells.empty()) return CellRef{row, static_cast<std::uint32_t>(page.rows[row].cells.size() - 1)};
  return std::nullopt;
}

}  // namespace

LinkIndex TVxWord::LinkOf(const TWdCell& cell) const {
  // An indent filler has no element and so no link; 0 stands for no link, and only characters,
  // images and VARs carry one.
  if (cell.element == kNoElement) return 0;
  const TWdElement& element = elements_[cell.element];
  if (const auto* character = std::get_if<TWdChar>(&element)) return character->link;
  if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element)) return (*image)->link;
  if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) return (*var)->link;
  return 0;
}

std::optional<CellRef> TVxWord::HitTest(const TWdPage& page, std::int32_t x, std::int32_t y) const {
  // When the word does not page, the owner's scroll turns a view y into a page y; the bounds check
  // uses the view coordinates.
  const std::int64_t page_y = std::int64_t{y} + (Paging ? 0 : page.reveal.scroll);
  if (x < 0 || y < 0 || x >= LayoutWidth || y >= PageHeight) return std::nullopt;
  const auto py = static_cast<std::int32_t>(page_y);
  for (std::uint32_t r = 0; r < page.rows.size(); ++r) {
    const TWdRow& row = page.rows[r];
    // Only cells with an element that are fully revealed (opacity 255) can be hit as text.
    if (py < row.top || py >= row.top + row.height) continue;
    for (std::uint32_t c = 0; c < row.cells.size(); ++c) {
      const TWdCell& cell = row.cells[c];
      if (cell.element != kNoElement && cell.opacity > 254 &&
          Contains(x, py, row.left + cell.left, row.top + cell.top, cell.width, cell.height))
        return CellRef{r, c};
    }
    // Only the first row whose band holds the point is searched; a miss there falls through to the
    // image pass.
    break;
  }
  // Images aligned above or below the text band reach out of it.
  for (std::uint32_t r = 0; r < page.rows.size(); ++r) {
    const TWdRow& row = page.rows[r];
    for (std::uint32_t c = 0; c < row.cells.size(); ++c) {
      const TWdCell& cell = row.cells[c];
      if (cell.element == kNoElement || !std::holds_alternative<std::unique_ptr<TWdImg>>(elements_[cell.element]))
        continue;
      if (Contains(x, py, row.left + cell.left, row.top + cell.top, cell.width, cell.height)) return CellRef{r, c};
    }
  }
  return std::nullopt;
}

std::optional<CellRef> TVxWord::LinkRunStart(const TWdPage& page, CellRef at) const {
  // Walks back while the previous cell's link has the same text; texts are compared by value, so
  // two link entries with equal text join one run, and a cell without a link (an indent filler
  // too) ends it.
  const LinkIndex link = LinkOf(page.At(at));
  if (link == 0) return std::nullopt;
  const std::string& text = Link(link);
  for (std::optional<CellRef> previous = PreviousCell(page, at); previous; previous = PreviousCell(page, *previous)) {
    const LinkIndex other = LinkOf(page.At(*previous));
    if (other == 0 || Link(other) != text) break;
    at = *previous;
  }
  return at;
}

// Calls `visit` for every cell of the link run that starts at `start`.
template <typename Visit>
void ForLinkRun(const TVxWord& word, const TWdPage& page, CellRef start, Visit visit) {
  // The start must carry a link, as the starts given by LinkRunStart and kept in reveal.hover do;
  // the walk stops at the first cell whose link text differs.
  const std::string& text = word.Link(word.LinkOf(page.At(start)));
  for (std::optional<CellRef> at = start; at; at = NextCell(page, *at)) {
    const LinkIndex link = word.LinkOf(page.At(*at));
    if (link == 0 || word.Link(link) != text) break;
    visit(*at);
  }
}

bool TVxWord::Hover(TWdPage& page, std::int32_t x, std::int32_t y) {
  // Negative coordinates leave hovered empty, which clears any hover.
  std::optional<CellRef> hovered;
  if (x >= 0 && y >= 0)
    if (const std::optional<CellRef> hit = HitTest(page, x, y)) hovered = LinkRunStart(page, *hit);
  // Moving within the same run keeps the same start, so nothing is redrawn and false is returned.
  if (hovered == page.reveal.hover) return false;
  Rect changed;
  const auto mark = [&](CellRef start, bool on) {
    ForLinkRun(*this, page, start, [&](CellRef at) {
      TWdCell& cell = page.At(at);
      cell.hover = on;
      changed = UnionRect(changed, cell.drawn);
      // The right neighbour's outline may reach over the cell: it is drawn again with it.
      if (const std::optional<CellRef> next = NextCell(page, at)) changed = UnionRect(changed, page.At(*next).drawn);
    });
  };
  // The old run is unmarked before the new one is marked; the flags must be set before the
  // re-render, because RenderRow reads each cell's hover flag through LookOf.
  if (page.reveal.hover) mark(*page.reveal.hover, false);
  if (hovered) mark(*hovered, true);
  page.reveal.hover = hovered;
  if (!changed.IsEmpty()) {
    // Re-rendering touches whole rows, so every cell whose drawn rectangle meets the changed area
    // is marked dirty, not only the run's cells.
    RerenderArea(page, changed);
    for (TWdRow& row : page.rows)
      for (TWdCell& cell : row.cells)
        if (!Intersect(cell.drawn, changed).IsEmpty()) MarkDirty(page, cell);
  }
  // True whenever the hovered run changed, even if nothing drawn was touched.
  return true;
}

std::string TVxWord::HoveredLinkText(const TWdPage& page) const {
  std::string text;
  if (!page.reveal.hover) return text;
  ForLinkRun(*this, page, *page.reveal.hover, [&](CellRef at) {
    const TWdCell& cell = page.At(at);
    // Only characters add text; a double-byte code goes out lead byte first, so 0x82A0 appends
    // 0x82 then 0xA0.
    if (const auto* character = std::get_if<TWdChar>(&elements_[cell.element])) {
      if (character->code > 0xFF) text.push_back(static_cast<char>(character->code >> 8));
      text.push_back(static_cast<char>(character->code & 0xFF));
    }
  });
  return text;
}

}  // namespace kest
