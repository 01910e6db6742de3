// Rendering a laid-out page once into the word's two page-sized surfaces (colours and glyph
// coverage), and drawing it onto the target each frame at every element's own opacity.
//
// Characters that share their outline and shadow are drawn as one joined run, so that one
// character's outline never covers its neighbour's face. A character drawn without outline or
// shadow needs only its coverage: at draw time its colour is painted through it, so a change of
// colour (a link under the mouse) costs no new rendering for it.

#include <algorithm>
#include <cmath>

#include "core/cp932.h"
#include "render/glyphs/font_pixel_manager.h"
#include "render/glyphs/glyph_draw.h"
#include "render/glyphs/glyph_placement.h"
#include "text/messages.h"
#include "text/vx_word.h"

namespace kest {

namespace {

// Cell coordinates are relative to the row; for a row at left 0, top 40 and a cell at left 24, top
// 3, 24 by 24, this gives {24, 43, 48, 67}.
Rect CellRect(const TWdRow& row, const TWdCell& cell) {
  const std::int32_t x = row.left + cell.left, y = row.top + cell.top;
  return {x, y, x + cell.width, y + cell.height};
}

// Only border, shadow and their colours part a run; face colour, size and font may change inside
// one, since each placed glyph carries its own face pixel.
bool SameOutline(const CharLook& a, const CharLook& b) {
  return a.border == b.border && a.shadow == b.shadow && a.border_color == b.border_color &&
         a.shadow_color == b.shadow_color;
}

// The characters of a ruby text, each as its code.
std::vector<std::uint16_t> RubyCodes(const std::string& ruby) {
  std::vector<std::uint16_t> codes;
  for (std::size_t at = 0; at < ruby.size();) {
    const auto lead = static_cast<unsigned char>(ruby[at]);
    // A lead byte in the last position has no trail byte and is taken as a one-byte code.
    if (cp932::IsLeadByte(lead) && at + 1 < ruby.size()) {
      codes.push_back(static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(ruby[at + 1])));
      at += 2;
    } else {
      codes.push_back(lead);
      at += 1;
    }
  }
  return codes;
}

}  // namespace

// step is half a character's share of the run, so centre j is (2j + 1) * step; a double-byte
// character is r wide and a single-byte one half that. For run_width 48, three double-byte codes
// and r 12: step 8, centres 8, 24, 40, lefts 2, 18, 34.
std::vector<std::int32_t> RubyLefts(std::int64_t run_width, std::span<const std::uint16_t> codes, std::int32_t r) {
  std::vector<std::int32_t> lefts;
  if (codes.empty()) return lefts;
  const double step = static_cast<double>(run_width) / static_cast<double>(codes.size()) / 2.0;
  for (std::size_t j = 0; j < codes.size(); ++j) {
    const std::int32_t half = codes[j] > 0xFF ? r / 2 : r / 4;
    const std::int64_t centre = std::llround(static_cast<double>(2 * j + 1) * step);
    // Held to half the int32 range so that adding the cell's left later cannot overflow.
    lefts.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(centre - half, INT32_MIN / 2, INT32_MAX / 2)));
  }
  return lefts;
}

CharLook TVxWord::LookOf(const TWdChar& character, bool hover) const {
  const TDecorate& decoration = decorations_[character.decoration];
  CharLook look;
  // Size 0 and -1 for colours, border and shadow mean the decoration leaves the value unset and
  // the word's default applies.
  look.size = decoration.size != 0 ? decoration.size : DefaultSize;
  look.face = !decoration.face_name.empty() ? decoration.face_name
              : !DefaultFont.empty()        ? DefaultFont
                                            : Message(TextMessage::DefaultFontName);
  look.style = decoration.style;
  if (character.link != 0) look.style |= kStyleUnderline;
  // The hover colour comes first, so it overrides even a decoration's own colour; a linked
  // character without its own colour takes LinkColor.
  look.color = hover                    ? HoverColor
               : decoration.color != -1 ? decoration.color
               : character.link != 0    ? LinkColor
                                        : DefaultColor;
  look.border_color = decoration.border_color != -1 ? decoration.border_color : BorderColor;
  look.shadow_color = decoration.shadow_color != -1 ? decoration.shadow_color : ShadowColor;
  look.border = decoration.border != -1 ? decoration.border : DefaultBorder;
  look.shadow = decoration.shadow != -1 ? decoration.shadow : DefaultShadow;
  // A character that carries ruby has a band of half its size (at least 1) reserved above its
  // glyph.
  look.ruby_band = decoration.ruby.empty() ? 0 : std::max(1, look.size / 2);
  return look;
}

Rect TVxWord::PageSurfaceSize(const TWdPage& page) const {
  // A page that is not split scrolls: its surfaces hold all of it, not only the visible height.
  const std::int32_t height = Paging ? PageHeight : std::max(PageHeight, page.height);
  // The rectangle starts at 0, so its right and bottom are the surfaces' width and height, each
  // capped at the surface maximum.
  return {0, 0, std::min(LayoutWidth, kMaxPageSurfaceWidth), std::min(height, kMaxPageSurfaceHeight)};
}

void TVxWord::RenderPage(TWdPage& page) {
  const Rect size = PageSurfaceSize(page);
  // Any ScreenBits other than 32 gives a 15-bit colour surface; the surfaces are resized only when
  // their size or depth differs, the coverage surface always at 8 bits.
  const int bits = ScreenBits == 32 ? 32 : 15;
  if (ColorSurface.Width() != size.right || ColorSurface.Height() != size.bottom || ColorSurface.BitCount() != bits)
    ColorSurface.SetSize(size.right, size.bottom, bits);
  if (CoverageSurface.Width() != size.right || CoverageSurface.Height() != size.bottom)
    CoverageSurface.SetSize(size.right, size.bottom, 8);
  // Both surfaces are cleared before every row is drawn again from nothing.
  ColorSurface.Fill(0);
  CoverageSurface.Fill(0);
  for (TWdRow& row : page.rows) RenderRow(row);
}

void TVxWord::RerenderArea(TWdPage& page, const Rect& area) {
  // The area is cleared and the clip narrowed to it, so rows drawn whole change nothing outside
  // it; ClipRestorer puts the former clips back when the block ends.
  const Rect clipped = Intersect(area, {0, 0, ColorSurface.Width(), ColorSurface.Height()});
  if (clipped.IsEmpty()) return;
  ColorSurface.FillRect(clipped, 0);
  CoverageSurface.FillRect(clipped, 0);
  {
    ClipRestorer color_clip(ColorSurface), coverage_clip(CoverageSurface);
    ColorSurface.ResetClip();
    ColorSurface.AddClipRect(clipped);
    CoverageSurface.ResetClip();
    CoverageSurface.AddClipRect(clipped);
    // Rows are re-rendered whole (an outline reaches into the row's neighbours' cells); what
    // falls outside the area is clipped away, and the drawn rectangles outside it are kept.
    for (TWdRow& row : page.rows) {
      const Rect band{0, row.top, ColorSurface.Width(), row.top + row.height};
      // A row within twice the maximum outline width of the area is redrawn too, since its outline
      // or shadow may reach into it.
      if (Intersect(band, Rect{clipped.left, clipped.top - kMaxOutlineWidth * 2, clipped.right,
                               clipped.bottom + kMaxOutlineWidth * 2})
              .IsEmpty())
        continue;
      std::vector<Rect> kept;
      kept.reserve(row.cells.size());
      // RenderRow resets every drawn rectangle, so the old ones are kept and united with the new:
      // a cell whose glyph now lies outside the clip still reports what it covered before.
      for (const TWdCell& cell : row.cells) kept.push_back(cell.drawn);
      RenderRow(row);
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Rect& previous = kept[i];
        TWdCell& cell = row.cells[i];
        if (!previous.IsEmpty()) cell.drawn = cell.drawn.IsEmpty() ? previous : UnionRect(previous, cell.drawn);
      }
    }
  }
}

void TVxWord::RenderRow(TWdRow& row) {
  std::vector<PlacedGlyph> placed;
  std::vector<GlyphRef> held;
  std::vector<TWdCell*> run_cells;
  std::vector<Rect> each;
  CharLook run_look;

  // Draws the collected run in one call with the run's outline and shadow; DrawGlyphRun fills each
  // with one rectangle per placed glyph, which is added to that glyph's cell.
  const auto flush = [&] {
    if (run_cells.empty()) return;
    GlyphDecoration decoration;
    decoration.face = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(run_look.color));
    decoration.outline = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(run_look.border_color));
    decoration.shadow = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(run_look.shadow_color));
    decoration.outline_width = run_look.border > 0 ? std::max(1, run_look.border) : 0;
    decoration.shadow_offset = run_look.shadow > 0 ? std::max(1, run_look.shadow) : 0;
    // placed and run_cells grow together, one entry per character, so each lines up with both.
    each.assign(placed.size(), Rect{});
    DrawGlyphRun(ColorSurface, &CoverageSurface, placed, decoration, each);
    for (std::size_t i = 0; i < run_cells.size(); ++i) run_cells[i]->drawn = UnionRect(run_cells[i]->drawn, each[i]);
    placed.clear();
    run_cells.clear();
  };

  for (std::size_t index = 0; index < row.cells.size(); ++index) {
    TWdCell& cell = row.cells[index];
    cell.drawn = {};
    // An indent filler ends the current run.
    if (cell.element == kNoElement) {
      flush();
      continue;
    }
    const TWdElement& element = elements_[cell.element];
    if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element)) {
      flush();
      // Images are not drawn into the surfaces; DrawPage draws their frames directly, and the cell
      // rectangle only records where, when there is a picture.
      if ((*image)->image) cell.drawn = CellRect(row, cell);
      continue;
    }
    const auto* character = std::get_if<TWdChar>(&element);
    if (character == nullptr) continue;  // zero-sized elements neither draw nor part a run
    const CharLook look = LookOf(*character, cell.hover);
    // run_look always holds the last character's look, which flush uses for the whole run.
    if (!run_cells.empty() && !SameOutline(look, run_look)) flush();
    run_look = look;
    // Without a glyph source no glyph is placed, yet run_look still follows the characters.
    if (Glyphs == nullptr) continue;
    const Rect box = CellRect(row, cell);
    // Only these four style bits reach the font request.
    const std::uint8_t glyph_style = look.style & (kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeOut);
    GlyphRef glyph = Glyphs->Get(character->code, FontRequest{look.face, look.size, glyph_style});
    const std::int32_t border = std::max(0, look.border);
    // The glyph sits below the ruby band and the border: for a cell top of 40, a ruby band of 12
    // and a border of 2, it spans 54 to 54 + size.
    PlacedGlyph base{glyph.get(), Rect{box.left, box.top + look.ruby_band + border, box.right,
                                       box.top + look.ruby_band + border + look.size},
                     border};
    base.face = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(look.color));
    // placed keeps raw pointers, so the references are held until the row ends.
    held.push_back(std::move(glyph));
    placed.push_back(base);
    run_cells.push_back(&cell);
    // Ruby is drawn at once, before the run that holds this character is flushed.
    RenderRuby(row, index, look);
  }
  // Draws the run still open at the row's end.
  flush();
}

// A ruby text is drawn by the first character of the run of characters that carry it, spread
// evenly over the run: ruby character j is centred at (2j + 1) / 2k of the run's width.
void TVxWord::RenderRuby(TWdRow& row, std::size_t index, const CharLook& look) {
  TWdCell& first = row.cells[index];
  const auto& character = std::get<TWdChar>(elements_[first.element]);
  const std::string& ruby = decorations_[character.decoration].ruby;
  if (ruby.empty() || Glyphs == nullptr) return;
  const auto same_ruby = [&](const TWdCell& cell) {
    if (cell.element == kNoElement) return false;
    const auto* other = std::get_if<TWdChar>(&elements_[cell.element]);
    return other != nullptr && decorations_[other->decoration].ruby == ruby;
  };
  // Only the first cell of a ruby run draws it; runs join by equal ruby text, even across
  // different decorations.
  if (index > 0 && same_ruby(row.cells[index - 1])) return;
  std::int64_t run_width = 0;
  // The run is summed on this row only; where it goes on past the row's end, the next row's first
  // cell of it draws the ruby again.
  for (std::size_t i = index; i < row.cells.size() && same_ruby(row.cells[i]); ++i) run_width += row.cells[i].width;
  const std::vector<std::uint16_t> codes = RubyCodes(ruby);
  // Ruby glyphs are half the character size, at least 1.
  const std::int32_t r = std::max(1, look.size / 2);
  const std::vector<std::int32_t> lefts = RubyLefts(run_width, codes, r);
  const Rect box = CellRect(row, first);
  const std::uint8_t ruby_style = look.style & (kStyleBold | kStyleItalic);
  std::vector<GlyphRef> held;
  std::vector<PlacedGlyph> placed;
  for (std::size_t j = 0; j < codes.size(); ++j) {
    // The left is held to a range around the surface so the glyph rectangle stays within int32.
    const auto left = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{lefts[j]} + box.left, -kMaxPageSurfaceWidth, 2 * kMaxPageSurfaceWidth));
    GlyphRef glyph = Glyphs->Get(codes[j], FontRequest{look.face, r, ruby_style});
    placed.push_back({glyph.get(), Rect{left, box.top, left + r, box.top + r}, 0});
    held.push_back(std::move(glyph));
  }
  GlyphDecoration decoration;
  decoration.face = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(look.color));
  decoration.outline = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(look.border_color));
  decoration.shadow = static_cast<std::uint32_t>(ColorSurface.ColorToPixel(look.shadow_color));
  decoration.outline_width = look.border > 0 ? look.border : 0;
  decoration.shadow_offset = look.shadow > 0 ? look.shadow : 0;
  // The ruby's bounds go into the first cell's drawn rectangle, so hover re-rendering and dirty
  // marking cover it; here border and shadow are used as they stand.
  first.drawn = UnionRect(first.drawn, DrawGlyphRun(ColorSurface, &CoverageSurface, placed, decoration));
}

Rect TVxWord::TargetRect(const TWdPage& page, const Rect& on_page) const {
  // Page coordinates are moved to the target by the origin, and up by the scroll when the word
  // does not page.
  const std::int32_t top = OriginY - (Paging ? 0 : page.reveal.scroll);
  return Offset(on_page, OriginX, top);
}

int TVxWord::ImageLevel(std::int32_t opacity) const {
  // Alpha 255 keeps the opacity; below it the opacity is scaled by Alpha/256 (negative gives 0);
  // from 256 to 511 the result lies above 255 and means additive drawing. Alpha 384 at opacity 255
  // gives 255 * 128 / 256 + 256 = 383, drawn with DrawAdd at 127.
  if (Alpha == 255) return opacity;
  if (Alpha < 256) return opacity * std::max(0, Alpha) / 256;
  return opacity * (std::min(Alpha, 511) - 256) / 256 + 256;
}

void TVxWord::DrawPage(const TWdPage& page) {
  if (Target == nullptr) return;
  // area is the text box on the target; DrawRect is the part being redrawn.
  const Rect area{OriginX, OriginY, OriginX + LayoutWidth, OriginY + PageHeight};
  // Text takes Alpha only up to 255, so an additive Alpha draws text at full level.
  const std::int32_t text_level_scale = std::clamp(Alpha, 0, 255);
  for (const TWdRow& row : page.rows) {
    // Rows run top down, so the first row past the surface's height ends the loop: nothing below
    // it was rendered.
    if (row.top >= kMaxPageSurfaceHeight) break;
    const Rect band = TargetRect(page, {0, row.top, LayoutWidth, row.top + row.height});
    if (Intersect(band, DrawRect).IsEmpty()) continue;
    for (const TWdCell& cell : row.cells) {
      // Skips cells not yet revealed, cells with nothing drawn, and indent fillers.
      if (cell.opacity <= 0 || cell.drawn.IsEmpty() || cell.element == kNoElement) continue;
      // Only what meets the area being drawn (a dirty rectangle) is visited.
      if (Intersect(TargetRect(page, cell.drawn), DrawRect).IsEmpty()) continue;
      const Rect to = Intersect(TargetRect(page, cell.drawn), area);
      if (to.IsEmpty()) continue;
      // Moves the visible part back from target to surface coordinates by undoing the offset
      // TargetRect applied.
      const Rect from = Offset(to, cell.drawn.left - TargetRect(page, cell.drawn).left,
                               cell.drawn.top - TargetRect(page, cell.drawn).top);
      const TWdElement& element = elements_[cell.element];
      if (const auto* character = std::get_if<TWdChar>(&element)) {
        const CharLook look = LookOf(*character, cell.hover);
        // Opacity 128 with Alpha 200 gives 128 * 200 / 255 = 100.
        const int level = cell.opacity * text_level_scale / 255;
        if (level <= 0) continue;
        // Outlined or shadowed characters copy their rendered colours through the coverage; plain
        // ones paint the current look's colour through it, so a hover colour needs no new
        // rendering for them.
        if (look.border > 0 || look.shadow > 0) {
          if (level >= 255)
            Target->DrawMask(to.left, to.top, ColorSurface, from, CoverageSurface);
          else
            Target->DrawMaskAlpha(to.left, to.top, ColorSurface, from, CoverageSurface, level);
        } else {
          Target->DrawColorMask(to.left, to.top, CoverageSurface, from,
                                static_cast<std::uint32_t>(Target->ColorToPixel(look.color)), level);
        }
      } else if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element)) {
        TCustomDIBX* frame = (*image)->image ? (*image)->image->Frame() : nullptr;
        if (frame == nullptr) continue;
        const Rect cell_rect = TargetRect(page, CellRect(row, cell));
        const Rect shown = Intersect(cell_rect, area);
        if (shown.IsEmpty()) continue;
        const Rect src = Offset(shown, -cell_rect.left, -cell_rect.top);
        const int level = ImageLevel(cell.opacity);
        // A frame with a transparent colour is drawn keyed.
        const Keyed keyed = frame->transparent_color != -1 ? Keyed::Yes : Keyed::No;
        if (level > 255)
          Target->DrawAdd(shown.left, shown.top, *frame, src, level - 256);
        else if (level > 0)
          Target->DrawAlpha(shown.left, shown.top, *frame, src, level, Flip::None, keyed);
      }
    }
  }
}

void TVxWord::MarkDirty(const TWdPage& page, const TWdCell& cell) {
  // A cell that drew nothing adds no dirty rectangle.
  if (cell.drawn.IsEmpty()) return;
  DirtyRects.push_back(TargetRect(page, cell.drawn));
}

}  // namespace kest
