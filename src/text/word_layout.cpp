// Laying message text out into pages of rows.
//
// Every character takes a cell as wide as its size, whatever its code. Rows fill from the left
// with runs that must stay whole (word_runs.h); a run that does not fit starts the next row,
// and with paging a row that would pass the page's height moves, whole, to a new page. Rows are
// placed by their alignment once the page is complete, and the elements of a row share one
// baseline at the bottom of the text band, with room above and below for images aligned
// otherwise.

#include <algorithm>

#include "text/vx_word.h"
#include "text/word_runs.h"

namespace kest {

namespace {

// Rows below this are never drawn (surfaces stop far above it); tops are held there so that an
// unpaged text of any length cannot overflow them.
constexpr std::int64_t kMaxRowTop = std::int64_t{1} << 30;

std::int32_t Below(std::int32_t y, const TWdRow& row, std::int32_t spacing) {
  return static_cast<std::int32_t>(std::min(kMaxRowTop, std::int64_t{y} + row.height + spacing));
}

bool IsLineBreak(const TWdElement& element) { return std::holds_alternative<TWdOpeReturn>(element); }

bool IsVisible(const TWdElement& element) {
  return std::holds_alternative<TWdChar>(element) || std::holds_alternative<std::unique_ptr<TWdImg>>(element);
}

// The vertical alignment of an element that has one (images), 0 for the rest.
std::uint8_t VerticalAlignmentOf(const std::vector<TWdElement>& elements, const TWdCell& cell) {
  if (cell.element == kNoElement) return 0;
  if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&elements[cell.element])) return (*image)->vertical_alignment;
  return 0;
}

// Grows the row's band for one more element: text sets the base height c; an image widens the
// room above or below c, computed with c as it is known now.
void GrowBand(TWdRow& row, std::uint8_t vertical_alignment, std::int32_t g) {
  switch (vertical_alignment) {
    case kAlignCenter:
      row.above = std::max(row.above, (g - row.base_height + 1) / 2);
      row.below = std::max(row.below, (g - row.base_height + 1) / 2);
      break;
    case kAlignTop: row.below = std::max(row.below, g - row.base_height); break;
    case kAlignBottom: row.above = std::max(row.above, g - row.base_height); break;
    default: row.base_height = std::max(row.base_height, g); break;
  }
  row.height = row.above + row.base_height + row.below;
}

// Places a complete row: its elements from the alignment's start, its band recomputed over all
// of them, and each element's top so that text rests on the band's bottom.
void FinaliseRow(TWdRow& row, const std::vector<TWdElement>& elements) {
  std::int32_t x0 = row.left_bound;
  if (row.alignment == kAlignRight) x0 = row.right_bound - row.width;
  if (row.alignment == kAlignCenter) x0 = row.left_bound + (row.right_bound - row.left_bound - row.width) / 2;
  row.width += x0;
  std::int32_t x = x0;
  for (TWdCell& cell : row.cells) {
    cell.left = x;
    x += cell.width;
  }
  row.base_height = row.above = row.below = 0;
  for (const TWdCell& cell : row.cells)
    if (VerticalAlignmentOf(elements, cell) == 0) row.base_height = std::max(row.base_height, cell.height);
  for (const TWdCell& cell : row.cells) GrowBand(row, VerticalAlignmentOf(elements, cell), cell.height);
  row.height = row.above + row.base_height + row.below;
  for (TWdCell& cell : row.cells) {
    const std::uint8_t alignment = VerticalAlignmentOf(elements, cell);
    if (cell.height == 0 || alignment == kAlignTop)
      cell.top = row.above;
    else if (alignment == kAlignCenter)
      cell.top = row.above + (row.base_height - cell.height) / 2;
    else
      cell.top = row.height - row.below - cell.height;
  }
}

}  // namespace

void TVxWord::Layout(std::vector<TWdPage>& pages, std::size_t first, std::int64_t last) {
  if (first >= elements_.size()) return;
  const std::size_t end = last < 0 || static_cast<std::uint64_t>(last) >= elements_.size()
                              ? elements_.size()
                              : static_cast<std::size_t>(last) + 1;
  if (first >= end) return;
  LayoutWidth = std::clamp(LayoutWidth, 0, kMaxTextArea);
  PageHeight = std::clamp(PageHeight, 0, kMaxTextArea);
  LineSpacing = std::clamp(LineSpacing, 0, kMaxTextArea);

  for (std::size_t i = first; i < end; ++i)
    if (auto* image = std::get_if<std::unique_ptr<TWdImg>>(&elements_[i]); image && !(*image)->image_looked_up) {
      (*image)->image_looked_up = true;
      if (Images) (*image)->image = Images((*image)->file_name);
    }
  const std::span<const TWdElement> range(elements_.data() + first, end - first);
  std::vector<ElementSize> sizes =
      MeasureElements(range, decorations_, {DefaultSize, DefaultBorder, DefaultShadow}, {});
  for (std::size_t i = 0; i < range.size(); ++i)
    if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&range[i]); image && (*image)->image)
      sizes[i] = {(*image)->image->Width(), (*image)->image->Height()};

  const std::size_t first_page = pages.size();
  std::int32_t y = 0;
  std::uint8_t alignment = kAlignLeft;
  std::int32_t indent = 0;
  TWdPage* page = nullptr;
  TWdRow* row = nullptr;
  std::int32_t row_indent = 0;  // the filler the current row began with
  for (std::size_t i = 0; i < range.size();) {
    const TWdElement& element = range[i];
    if (const auto* align = std::get_if<TWdOpeAlign>(&element)) {
      alignment = align->alignment;
      if (row != nullptr && std::none_of(row->cells.begin(), row->cells.end(), [&](const TWdCell& cell) {
            return cell.element != kNoElement && IsVisible(elements_[cell.element]);
          }))
        row->alignment = alignment;
      ++i;
      continue;
    }
    if (std::holds_alternative<TWdOpeIndent>(element)) {
      if (row != nullptr) indent = row->width;
      ++i;
      continue;
    }
    if (std::holds_alternative<TWdOpeUndent>(element)) {
      indent = 0;
      ++i;
      continue;
    }
    if (row == nullptr) {
      if (page == nullptr) {
        page = &pages.emplace_back();
        y = 0;
      }
      row = &page->rows.emplace_back();
      row->top = y;
      row->alignment = alignment;
      row->width = row_indent = indent;
      row->right_bound = LayoutWidth;
      if (indent > 0) row->cells.push_back({.width = indent});
    }
    const RowRun run = RunWidth(range, sizes, i, decorations_);
    if (LayoutWidth != 0 && row->width > row_indent && std::int64_t{row->width} + run.width > LayoutWidth) {
      y = Below(y, *row, LineSpacing);
      row = nullptr;
      continue;
    }
    bool moved = false;
    for (std::size_t k = 0; k < run.count; ++k) {
      const std::size_t at = i + k;
      ElementSize size = sizes[at];
      // A line break alone on its row holds the row open at the default size.
      if (IsLineBreak(range[at]) && !row->HoldsElements()) size.height = DefaultSize;
      row->cells.push_back({.element = static_cast<std::uint32_t>(first + at), .width = size.width, .height = size.height});
      GrowBand(*row, VerticalAlignmentOf(elements_, row->cells.back()), size.height);
      if (Paging && page->rows.size() > 1 && std::int64_t{row->height} + y > PageHeight) {
        // The row moves whole to a new page: it is laid out again from its first element.
        const std::size_t restart = row->cells[row_indent > 0 ? 1 : 0].element - first;
        page->rows.pop_back();
        page = nullptr;
        row = nullptr;
        indent = row_indent;
        i = restart;
        moved = true;
        break;
      }
    }
    if (moved) continue;
    row->width = static_cast<std::int32_t>(std::min<std::int64_t>(kMaxRowTop, std::int64_t{row->width} + run.width));
    const std::size_t last_of_run = i + run.count - 1;
    if (const auto* line_break = std::get_if<TWdOpeReturn>(&range[last_of_run])) {
      y = Below(y, *row, LineSpacing);
      row = nullptr;
      if (line_break->page_break && !line_break->produced) page = nullptr;
    }
    i += run.count;
  }

  // Rows are placed when their page is complete; with no width set, against the widest row.
  if (LayoutWidth == 0) {
    std::int32_t widest = 0;
    for (std::size_t p = first_page; p < pages.size(); ++p)
      for (const TWdRow& laid : pages[p].rows) widest = std::max(widest, laid.width);
    LayoutWidth = std::min(widest, kMaxTextArea);
    for (std::size_t p = first_page; p < pages.size(); ++p)
      for (TWdRow& laid : pages[p].rows) laid.right_bound = LayoutWidth;
  }
  for (std::size_t p = first_page; p < pages.size(); ++p) {
    TWdPage& laid_page = pages[p];
    laid_page.width = LayoutWidth;
    for (TWdRow& laid : laid_page.rows) {
      FinaliseRow(laid, elements_);
      laid_page.height = std::max(laid_page.height, laid.top + laid.height);
    }
  }
}

}  // namespace kest
