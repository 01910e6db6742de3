/*
 * Turns the caption text into cell numbers and draws those cells from the current frame of a
 * cached picture. RebuildCells maps each character of the text to the byte position of its first
 * occurrence in the map text, and Resize then derives the bounds from the longest line and the
 * line count; both run again whenever the text, the map or a cell size changes. SetSource reloads
 * the picture list and shows frame 0, Update steps an animated picture's frames by elapsed time,
 * and PaintSelf walks the cell lines, cutting each cell out of the frame's grid.
 */
#include "objects/components/cg_label.h"

#include <algorithm>
#include <unordered_map>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "objects/components/custom_image.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/text_lines.h"

namespace kest {

namespace {

// PaintSelf centres or right-aligns lines only for these two values; any other halign_, 0
// included, leaves lines at the left edge.
constexpr std::uint8_t kHaCenter = 1;
constexpr std::uint8_t kHaRight = 2;

// PaintSelf divides the frame's width and height by the cell sides, so they are kept at 1 or more;
// a written 0 becomes 1 and 10000 becomes kMaxCellSide.
std::int32_t CellSide(std::int32_t value) { return std::clamp(value, 1, kMaxCellSide); }

// The characters of CP932 text, each as its one or two bytes, with the byte position it starts at.
template <typename Visit>
void ForEachCharacter(const std::string& text, Visit visit) {
  // The step comes from cp932::CharLength, so a lead byte and its trail byte are visited together
  // and `at` is only ever a character start.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = cp932::CharLength(text, i);
    visit(std::string_view(text).substr(i, length), i);
    i += length;
  }
}

}  // namespace

TKestCGLabel::TKestCGLabel(TKestBaseList& owner) : TKestControl(owner, LT_CGLABEL) {}

TKestCGLabel::~TKestCGLabel() = default;

void TKestCGLabel::RebuildCells() {
  // emplace keeps the first entry, so a repeated map character keeps its earliest byte position;
  // positions count bytes, so in a map of a double-byte character then "B", B gets 2.
  std::unordered_map<std::string_view, std::int32_t> first;
  ForEachCharacter(map_text_, [&first](std::string_view c, std::size_t at) {
    // Positions past INT32_MAX are capped so a cell number always fits the int32 rows.
    first.emplace(c, static_cast<std::int32_t>(std::min<std::size_t>(at, INT32_MAX)));
  });
  cell_lines_.clear();
  // Each text line becomes one row of cell numbers; a character not in the map gets -1, which
  // PaintSelf skips while still advancing by a glyph width.
  for (const std::string& line : SplitLines(text_)) {
    std::vector<std::int32_t>& cells = cell_lines_.emplace_back();
    ForEachCharacter(line, [&](std::string_view c, std::size_t) {
      const auto it = first.find(c);
      cells.push_back(it == first.end() ? -1 : it->second);
    });
  }
  Resize();
}

void TKestCGLabel::Resize() {
  // Width is the longest line's character count times the glyph width.
  std::int64_t longest = 0;
  for (const auto& line : cell_lines_) longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(line.size()));
  const auto lines = static_cast<std::int64_t>(cell_lines_.size());
  const std::int64_t w = longest * glyph_width_;
  // Line heights plus the gaps between lines: 3 lines of height 16 with a line space of 4 give
  // 3*16 + 2*4 = 56; no lines give 0.
  const std::int64_t h = lines == 0 ? 0 : lines * glyph_height_ + (lines - 1) * line_space_;
  // Invalidating before and after SetBounds repaints both the old and the new area; a negative
  // line space can make h negative, which is held at 0.
  Invalidate();
  SetBounds(left_, top_, Clamp32(w), std::max(0, Clamp32(h)));
  Invalidate();
}

// ---- the picture

void TKestCGLabel::SetSource(const std::string& source) {
  Invalidate();
  source_ = source;
  list_.Clear();
  index_ = -1;
  // Only a source classed as a picture loads; any other leaves the list empty, so frame -1 is
  // shown and nothing paints.
  if (SourceKindOf(source) == SourceKind::Picture) list_.Load(Owner(), Id(), source);
  ShowFrame(list_.Count() > 0 ? 0 : -1);
}

void TKestCGLabel::ShowFrame(std::int32_t index) {
  index_ = index;
  // The frame's delay starts the countdown that Update spends; an invalid index leaves 0.
  frame_time_left_ = list_.Valid(index) ? list_.At(index).Delay() : 0;
  Invalidate();
}

TCustomDIBX* TKestCGLabel::ShownFrame() const {
  if (!list_.Valid(index_)) return nullptr;
  TCustomDIBX* surface = list_.At(index_).Shown(0);
  // An empty surface counts as no frame, so painting and the original-size properties treat it
  // like no picture.
  return surface && !surface->IsEmpty() ? surface : nullptr;
}

bool TKestCGLabel::Update(std::int32_t frame_time) {
  // An animated picture plays its frames round and round; each change repaints the caption.
  const bool ani_paused = AsBool(ReadProperty(PR_ANIPAUSED).value_or(false));
  if (list_.Count() > 1 && list_.Valid(index_) && !IsPaused() && !ani_paused) {
    // Negative frame times are ignored; below 1 the next frame is shown, wrapping by the modulo
    // (frame 2 of 3 goes to 0), and only one frame advances per update.
    frame_time_left_ -= std::max(frame_time, 0);
    if (frame_time_left_ < 1) ShowFrame(static_cast<std::int32_t>((static_cast<std::size_t>(index_) + 1) % list_.Count()));
  }
  return TKestControl::Update(frame_time);
}

void TKestCGLabel::PaintSelf(TCustomDIBX& target) {
  TCustomDIBX* frame = ShownFrame();
  if (width_ == 0 || height_ == 0 || !frame || alpha_ <= 0) return;
  // The frame is read as a grid of whole cells: a 100 x 64 frame with 16 x 16 glyphs has 6 columns
  // and 4 rows, 24 cells, and the partial column is never used.
  const std::int32_t columns = frame->Width() / glyph_width_;
  if (columns < 1) return;
  const std::int64_t cells = std::int64_t{frame->Height() / glyph_height_} * columns;
  TCustomDIBX* mask = list_.At(index_).Mask();
  const std::int64_t left = GetScreenLeft();
  std::int64_t y = GetScreenTop();
  for (const auto& line : cell_lines_) {
    const std::int64_t used = static_cast<std::int64_t>(line.size()) * glyph_width_;
    std::int64_t x = left;
    // Alignment is within width_, the widest line: width 96 with a line of 4 cells of 16 gives a
    // centred offset of (96 - 64) / 2 = 16.
    if (halign_ == kHaCenter) x += (width_ - used) / 2;
    else if (halign_ == kHaRight) x += width_ - used;
    for (const std::int32_t cell : line) {
      if (cell >= 0 && cell < cells) {
        // Cell n is at column n % columns, row n / columns; with 6 columns and 16 x 16 glyphs cell
        // 8 spans (32,16) to (48,32).
        const Rect src{cell % columns * glyph_width_, cell / columns * glyph_height_,
                       cell % columns * glyph_width_ + glyph_width_, cell / columns * glyph_height_ + glyph_height_};
        DrawByAlpha(target, Clamp32(x), Clamp32(y), *frame, mask, src, alpha_, Flip::None);
      }
      x += glyph_width_;
    }
    y += std::int64_t{glyph_height_} + line_space_;
  }
}

// ---- properties

std::optional<PropValue> TKestCGLabel::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_TEXT: return text_;
    case PR_MAPTEXT: return map_text_;
    case PR_GLYPHWIDTH: return glyph_width_;
    case PR_GLYPHHEIGHT: return glyph_height_;
    case PR_LINESPACE: return line_space_;
    case PR_HALIGN: return static_cast<std::int32_t>(halign_);
    case PR_ALPHA: return alpha_;
    case PR_ORIGWIDTH:
    case PR_ORIGHEIGHT: {
      const TCustomDIBX* frame = ShownFrame();
      if (!frame) return std::int32_t{0};
      return id == PR_ORIGWIDTH ? frame->Width() : frame->Height();
    }
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestCGLabel::WriteProperty(std::uint8_t id, const PropValue& value) {
  // Writes and repaints only when the value really changes.
  const auto redraw = [this](auto& field, auto v) {
    if (field == v) return;
    field = v;
    Invalidate();
  };
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_TEXT:
      text_ = AsStr(value);
      RebuildCells();
      return;
    case PR_MAPTEXT:
      map_text_ = AsStr(value);
      RebuildCells();
      return;
    case PR_GLYPHWIDTH:
      // Cell sizes pass through CellSide and then Resize, since the bounds depend on them.
      glyph_width_ = CellSide(AsInt(value));
      Resize();
      return;
    case PR_GLYPHHEIGHT:
      glyph_height_ = CellSide(AsInt(value));
      Resize();
      return;
    case PR_LINESPACE:
      line_space_ = AsInt(value);
      Resize();
      return;
    case PR_HALIGN: redraw(halign_, static_cast<std::uint8_t>(AsInt(value))); return;
    case PR_ALPHA: redraw(alpha_, AsInt(value)); return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

// ---- save stream

void TKestCGLabel::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.LString(source_);
  out.LString(text_);
  out.LString(map_text_);
  out.I32(glyph_width_);
  out.I32(glyph_height_);
  out.I32(line_space_);
  out.Bool(IsPaused());
  out.U8(halign_);
  out.I32(alpha_);
  // The idle handler is written only above version 124, matching the read in LoadFromStream.
  if (version > 124) out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
}

void TKestCGLabel::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  text_ = in.LString();
  map_text_ = in.LString();
  glyph_width_ = CellSide(in.I32());
  glyph_height_ = CellSide(in.I32());
  line_space_ = in.I32();
  stored_[PR_PAUSED] = in.Bool();
  halign_ = in.U8();
  alpha_ = in.I32();
  if (version > 124) stored_[PR_ONIDLE] = in.LString();
  // SetSource and RebuildCells run after every field is read, so the picture, cells and bounds
  // follow the loaded strings and sizes.
  SetSource(source);
  RebuildCells();
}

}  // namespace kest
