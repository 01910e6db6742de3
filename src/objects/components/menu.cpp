/*
 * Implements a scrollable list control and a menu that opens and closes around it. The list box
 * splits one text into items and keeps one check byte per item. It also keeps two label lists,
 * normal and hover, which EnsureLabels builds lazily and measures so that Frame and Content can
 * feed LayOutList for the size, the visible rows and the scroll bar. Most property writes only set
 * needs_layout_, and each Update lays out once before animating the border pictures. The menu adds
 * a numeric state that SetPlayMode, Select, right clicks and keys set and that its Update advances
 * through opening and closing fades. Saves append each class's fields after its base's, and loads
 * read them in the same order.
 */
#include "objects/components/menu.h"

#include <algorithm>

#include "core/errors.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/conversions.h"
#include "params/text_lines.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "render/surface.h"
#include "text/label_list.h"

namespace kest {

namespace {

// A held arrow or page area steps once on press, waits this long, then repeats every kRepeatMs. At
// 16 ms frames MouseDrag first steps on the 19th frame (300 - 16*19 < 0), then on every 4th frame
// (50 - 48 > 0, 50 - 64 < 0).
constexpr std::int32_t kFirstRepeatMs = 300;
constexpr std::int32_t kRepeatMs = 50;

// Saturates 64-bit coordinate sums such as items.top + row * pitch before they become int32
// drawing positions, so a huge sum pins at INT32_MAX instead of wrapping.
std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// The text without the characters below 32 at either end (line breaks, tabs, zero bytes). Bytes
// below 32 are never the second byte of a double-byte character.
std::string TrimControls(const std::string& text) {
  // Only the ends are trimmed: "\r\nA\nB\t" becomes "A\nB", so inner line breaks remain for
  // SplitLines. Text made only of control bytes gives an empty string.
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) < 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) < 32) --last;
  return text.substr(first, last - first);
}

// The label-list style properties: which list (normal, hover or both) and how each applies.
bool IsNormalStyle(std::uint8_t id) {
  // These are the style ids whose WriteProperty cases touch the normal list; the font name, the
  // height and antialiasing also set the hover list.
  return id == PR_FONTNAME || id == PR_FONTHEIGHT || id == PR_FONTSTYLE || id == PR_FONTCOLOR || id == PR_FONTBORDERCOLOR ||
         id == PR_FONTSHADOWCOLOR || id == PR_FONTBORDER || id == PR_FONTSHADOW || id == PR_ANTIALIAS;
}
// PR_FONTHOVERBORDER through PR_FONTHOVERSHADOWCOLOR are taken as one contiguous id range. An id
// in it that WriteProperty has no case for is still stored and triggers a relayout, but changes no
// list.
bool IsHoverStyle(std::uint8_t id) { return id == PR_FONTHOVERCOLOR || id == PR_FONTHOVERSTYLE || (id >= PR_FONTHOVERBORDER && id <= PR_FONTHOVERSHADOWCOLOR); }

}  // namespace

// ============================================================== TKestCustomListBox

TKestCustomListBox::TKestCustomListBox(TKestBaseList& owner, std::uint8_t kind) : TKestControl(owner, kind) {}
TKestCustomListBox::~TKestCustomListBox() = default;

// A scene list without glyphs (a tool or a test that connected none) measures labels with the fake
// glyphs, so a list box always has its two label lists to save and load.
TFontPixelManager& FallbackGlyphs() {
  // A function-local static, built on first use and then shared by every list box whose owner has
  // no glyphs.
  static TFontPixelManager glyphs(MakeFakeRasterizer());
  return glyphs;
}

// Idempotent: nothing happens once labels_ exists. The lists must exist before the stored styles
// are replayed, because WriteProperty only stores a style while labels_ is null. Each replay also
// sets needs_layout_ and invalidates.
void TKestCustomListBox::EnsureLabels() {
  if (labels_) return;
  TFontPixelManager* glyphs = Owner().Messages().glyphs;
  if (glyphs == nullptr) glyphs = &FallbackGlyphs();
  labels_ = std::make_unique<TVxLabelList>(*glyphs);
  hover_labels_ = std::make_unique<TVxLabelList>(*glyphs);
  // Both lists share the face and the height; the hover list has its own colour, style, border
  // and shadow.
  for (const auto& [id, value] : stored_)
    if (IsNormalStyle(id) || IsHoverStyle(id)) WriteProperty(id, value);
  // Label i of either list is item i, which is how PaintSelf and Content look labels up by item
  // index.
  for (const std::string& item : items_) {
    labels_->Add().SetText(item);
    hover_labels_->Add().SetText(item);
  }
  labels_->Measure();
  hover_labels_->Measure();
}

// Replacing the text clears every check mark, scrolls to the top and drops the hover, but leaves
// index_ as it was. The label lists are rebuilt only if they already exist; otherwise EnsureLabels
// builds them from items_ later.
void TKestCustomListBox::SetText(const std::string& text) {
  Invalidate();
  text_ = TrimControls(text);
  items_ = SplitLines(text_);
  checks_.assign(items_.size(), 0);
  top_index_ = 0;
  hover_index_ = -1;
  if (labels_) {
    labels_->Clear();
    hover_labels_->Clear();
    for (const std::string& item : items_) {
      labels_->Add().SetText(item);
      hover_labels_->Add().SetText(item);
    }
    labels_->Measure();
    hover_labels_->Measure();
  }
  needs_layout_ = true;
}

// `source` is the member that names the list's current picture. Writing the same name again skips
// the reload, and an empty name leaves the list cleared.
void TKestCustomListBox::SetPicture(TKestImageList& pictures, std::string& source, const std::string& name) {
  if (name == source) return;
  source = name;
  pictures.Clear();
  if (!name.empty()) pictures.Load(Owner(), Id(), name);
  needs_layout_ = true;
  Invalidate();
}

namespace {
// The first frame of a picture list, or none.
TCustomDIBX* FirstFrame(const TKestImageList& pictures) {
  // The picture list is only read here. Item 0 being invalid, as in a list never loaded, yields
  // null.
  auto& list = const_cast<TKestImageList&>(pictures);
  return list.Valid(0) ? list.At(0).Shown(0) : nullptr;
}
}  // namespace

// The scroll picture holds four equal cells side by side: up arrow, down arrow, track and thumb,
// in the order PaintScrollBar draws them. A 64x16 picture therefore gives 16x16 cells. Border
// pictures are indexed 0 to 8 in reading order: top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right.
ListFrame TKestCustomListBox::Frame() const {
  ListFrame f;
  if (TCustomDIBX* scroll = FirstFrame(scroll_pictures_)) {
    f.scroll_cell_width = scroll->Width() / 4;
    f.scroll_cell_height = scroll->Height();
  }
  if (TCustomDIBX* check = FirstFrame(check_pictures_)) f.check_width = check->Width();
  // The side columns are as wide as their widest picture, the top and bottom rows as high as
  // their highest (corners included).
  const auto extent = [this](std::initializer_list<std::size_t> pictures, bool width) {
    std::int64_t most = 0;
    for (std::size_t i : pictures)
      if (TCustomDIBX* picture = FirstFrame(border_pictures_[i])) most = std::max<std::int64_t>(most, width ? picture->Width() : picture->Height());
    return most;
  };
  // For example, left-side pictures 8, 6 and 10 pixels wide give a left column 10 wide; a missing
  // picture counts as 0.
  f.border_left = extent({0, 3, 6}, true);
  f.border_right = extent({2, 5, 8}, true);
  f.border_top = extent({0, 1, 2}, false);
  f.border_bottom = extent({6, 7, 8}, false);
  f.border_width = border_width_;
  f.margin_x = margin_x_;
  f.margin_y = margin_y_;
  f.spacing = spacing_;
  return f;
}

// Row height is the tallest label in either list, so a larger hover style makes every row taller.
// Before EnsureLabels has run, widest_label and line_height keep ListContent's defaults.
ListContent TKestCustomListBox::Content() const {
  ListContent c;
  c.item_count = static_cast<std::int64_t>(items_.size());
  c.row_count = row_count_;
  c.top_index = top_index_;
  for (TVxLabelList* list : {labels_.get(), hover_labels_.get()}) {
    if (list == nullptr) continue;
    c.widest_label = std::max<std::int64_t>(c.widest_label, list->MaxWidth());
    for (std::size_t i = 0; i < list->Count(); ++i) c.line_height = std::max<std::int64_t>(c.line_height, list->Get(i)->Height());
  }
  return c;
}

// Recomputed on every call from current fields; nothing is cached.
ListLayout TKestCustomListBox::CurrentLayout() const { return LayOutList(Frame(), Content()); }

// The width always follows the layout; the height does so only when LayoutSetsHeight() holds. The
// flag is cleared after EnsureLabels, whose replayed style writes set it again.
void TKestCustomListBox::LayOutIfNeeded() {
  if (!needs_layout_) return;
  EnsureLabels();
  const ListLayout layout = CurrentLayout();
  SetWidth(layout.width);
  if (LayoutSetsHeight()) SetHeight(layout.height);
  needs_layout_ = false;
  Invalidate();
}

// The target is 64-bit so callers can pass top - 1 or top + rows directly. The clamp uses the item
// and row counts, and only a real change repaints.
void TKestCustomListBox::SetTopIndex(std::int64_t top) {
  const std::int32_t clamped = static_cast<std::int32_t>(ClampTopIndex(top, static_cast<std::int64_t>(items_.size()), row_count_));
  if (clamped == top_index_) return;
  top_index_ = clamped;
  Invalidate();
}

// While a layout is pending, row positions may move, so the whole list repaints. Otherwise only
// the old and new rows repaint: with line height 20, spacing 4, top 3 and item 5, the row is 2 and
// the strip spans items.top + 48 to items.top + 68. Rows scrolled out of view are skipped.
void TKestCustomListBox::SetHover(std::int32_t item) {
  if (item == hover_index_) return;
  const std::int32_t old = hover_index_;
  hover_index_ = item;
  // Only the two rows change: their bar, check mark and label.
  if (needs_layout_) {
    Invalidate();
  } else {
    const ListContent content = Content();
    const ListLayout layout = LayOutList(Frame(), content);
    const std::int64_t pitch = content.line_height + std::max(spacing_, 0);
    const Rect screen = GetScreenRect();
    const Rect items = Offset(layout.items, screen.left, screen.top);
    for (const std::int32_t i : {old, item}) {
      const std::int64_t row = std::int64_t{i} - top_index_;
      if (i < 0 || row < 0 || row >= layout.rows) continue;
      const std::int64_t y = items.top + row * pitch;
      InvalidatePart({items.left, Clamp32(y), items.right, Clamp32(y + content.line_height)});
    }
  }
  // Moving straight from one item to another raises only PR_ONMAPIN for the new one; PR_ONMAPOUT
  // comes only when the hover leaves to -1.
  const auto text_of = [&](std::int32_t i) { return items_[static_cast<std::size_t>(i)]; };
  if (item >= 0) RaiseEvent(PR_ONMAPIN, {text_of(item), IntToText(item)}, Duplicates::Queue);
  else if (old >= 0 && old < static_cast<std::int32_t>(items_.size()))
    RaiseEvent(PR_ONMAPOUT, {text_of(old), IntToText(old)}, Duplicates::Queue);
}

// A hidden list, or one with no base, marks nothing dirty. The part is cut to the list, its parent
// and the screen clip, and the parent hears of it before the base records it.
void TKestCustomListBox::InvalidatePart(const Rect& part) {
  TKestBase* base = GetBase();
  if (!GetVisible() || base == nullptr) return;
  // As Invalidate does for the whole list: within the parent and the clip.
  Rect r = Intersect(part, GetScreenRect());
  if (Parent()) r = Intersect(r, Parent()->GetScreenRect());
  if (const std::optional<Rect> clip = ScreenClipRect()) r = Intersect(r, *clip);
  if (r.IsEmpty()) return;
  if (Parent()) Parent()->ChildInvalidated(r);
  base->AddDirtyRect(r);
}

// An out-of-range item changes nothing. The owner learns the choice before PR_ONSELECT is raised,
// and that event uses the Skip duplicate rule where hover events use Queue.
void TKestCustomListBox::Select(std::int32_t item) {
  if (item < 0 || item >= static_cast<std::int32_t>(items_.size())) return;
  index_ = item;
  const std::string& text = items_[static_cast<std::size_t>(item)];
  Owner().ReportSelection(text, item);
  RaiseEvent(PR_ONSELECT, {text, IntToText(item)}, Duplicates::Skip);
}

// PR_PAUSED reads back the disabled flag.
std::optional<PropValue> TKestCustomListBox::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_TEXT: return text_;
    case PR_COUNT: return static_cast<std::int32_t>(items_.size());
    case PR_INDEX: return index_;
    case PR_TOPINDEX: return top_index_;
    case PR_ROWCOUNT: return row_count_;
    case PR_BORDERWIDTH: return border_width_;
    case PR_BORDERCOLOR: return border_color_;
    case PR_LINESPACE: return spacing_;
    case PR_MARGINX: return margin_x_;
    case PR_MARGINY: return margin_y_;
    case PR_HALIGN: return halign_;
    case PR_ALPHA: return alpha_;
    case PR_PAUSED: return disabled_;
    case PR_SCROLLSOURCE: return scroll_source_;
    case PR_CHECKSOURCE: return check_source_;
    default: break;
  }
  // Nine consecutive ids starting at PR_BORDERSOURCETL name the border pictures. The six from
  // PR_BORDERHALIGNT are the horizontal aligns of the top, centre and bottom rows, then the
  // vertical aligns of the left, centre and right columns, as PaintBorder uses them.
  if (id >= PR_BORDERSOURCETL && id < PR_BORDERSOURCETL + 9) return border_sources_[id - PR_BORDERSOURCETL];
  if (id >= PR_BORDERHALIGNT && id < PR_BORDERHALIGNT + 6) return border_aligns_[id - PR_BORDERHALIGNT];
  return TKestControl::ReadProperty(id);
}

// Geometry writes go through layout_value, which relayouts only when the value really changes.
// Style writes are always kept in stored_ so that EnsureLabels can replay them, and they reach the
// lists only once the lists exist.
void TKestCustomListBox::WriteProperty(std::uint8_t id, const PropValue& value) {
  const auto layout_value = [this](std::int32_t& field, std::int32_t v) {
    if (v == field) return;
    field = v;
    needs_layout_ = true;
    Invalidate();
  };
  if (IsNormalStyle(id) || IsHoverStyle(id)) {
    stored_[id] = value;
    if (labels_) {
      // The font name is a string, so it is never passed through AsInt.
      const std::int32_t v = id == PR_FONTNAME ? 0 : AsInt(value);
      TVxLabelList& normal = *labels_;
      TVxLabelList& hover = *hover_labels_;
      switch (id) {
        case PR_FONTNAME: normal.FontName = hover.FontName = AsStr(value); break;
        case PR_FONTHEIGHT: normal.SetFontHeight(v), hover.SetFontHeight(v); break;
        case PR_FONTSTYLE: normal.FontStyle = static_cast<std::uint8_t>(v); break;
        case PR_FONTCOLOR: normal.Color = v; break;
        case PR_FONTBORDERCOLOR: normal.BorderColor = v; break;
        case PR_FONTSHADOWCOLOR: normal.ShadowColor = v; break;
        case PR_FONTBORDER: normal.SetBorderWidth(v); break;
        case PR_FONTSHADOW: normal.SetShadow(v); break;
        // A true value sets antialias level 3 on both lists; false sets 0.
        case PR_ANTIALIAS: normal.SetAntialiasLevel(AsBool(value) ? 3 : 0), hover.SetAntialiasLevel(AsBool(value) ? 3 : 0); break;
        case PR_FONTHOVERCOLOR: hover.Color = v; break;
        case PR_FONTHOVERSTYLE: hover.FontStyle = static_cast<std::uint8_t>(v); break;
        case PR_FONTHOVERBORDER: hover.SetBorderWidth(v); break;
        case PR_FONTHOVERBORDERCOLOR: hover.BorderColor = v; break;
        case PR_FONTHOVERSHADOW: hover.SetShadow(v); break;
        case PR_FONTHOVERSHADOWCOLOR: hover.ShadowColor = v; break;
        default: break;
      }
      // Any style can change label sizes, so both lists are remeasured and repainted and a
      // relayout is flagged.
      normal.Measure();
      normal.InvalidateAll();
      hover.Measure();
      hover.InvalidateAll();
    }
    needs_layout_ = true;
    Invalidate();
    return;
  }
  switch (id) {
    case PR_TEXT: SetText(AsStr(value)); return;
    case PR_INDEX:
      // Clamped to -1 through count - 1: with 5 items, 9 becomes 4 and -7 becomes -1. An empty
      // list always gets -1.
      index_ = items_.empty() ? -1 : std::clamp<std::int32_t>(AsInt(value), -1, static_cast<std::int32_t>(items_.size()) - 1);
      return;
    case PR_TOPINDEX: SetTopIndex(AsInt(value)); return;
    // After the row count changes, the current top index is clamped again, since a taller view can
    // leave fewer valid tops.
    case PR_ROWCOUNT: layout_value(row_count_, static_cast<std::int32_t>(EffectiveRowCount(AsInt(value)))); SetTopIndex(top_index_); return;
    case PR_BORDERWIDTH: layout_value(border_width_, AsInt(value)); return;
    case PR_BORDERCOLOR: border_color_ = AsInt(value); Invalidate(); return;
    case PR_LINESPACE: layout_value(spacing_, AsInt(value)); return;
    case PR_MARGINX: layout_value(margin_x_, AsInt(value)); return;
    case PR_MARGINY: layout_value(margin_y_, AsInt(value)); return;
    case PR_HALIGN: halign_ = AsInt(value); Invalidate(); return;
    case PR_ALPHA:
      alpha_ = AsInt(value);
      if (labels_) labels_->SetAlpha(alpha_), hover_labels_->SetAlpha(alpha_);
      Invalidate();
      return;
    case PR_PAUSED: disabled_ = AsBool(value); Invalidate(); return;
    case PR_SCROLLSOURCE: SetPicture(scroll_pictures_, scroll_source_, AsStr(value)); return;
    case PR_CHECKSOURCE: SetPicture(check_pictures_, check_source_, AsStr(value)); return;
    default: break;
  }
  // A new border picture restarts its animation at frame 0, with that frame's delay, or 0 when
  // nothing loaded.
  if (id >= PR_BORDERSOURCETL && id < PR_BORDERSOURCETL + 9) {
    const std::size_t i = id - PR_BORDERSOURCETL;
    SetPicture(border_pictures_[i], border_sources_[i], AsStr(value));
    border_frame_[i] = 0;
    border_time_left_[i] = border_pictures_[i].Valid(0) ? border_pictures_[i].At(0).Delay() : 0;
    return;
  }
  // Aligns affect only painting, so no relayout is needed.
  if (id >= PR_BORDERHALIGNT && id < PR_BORDERHALIGNT + 6) {
    border_aligns_[id - PR_BORDERHALIGNT] = AsInt(value);
    Invalidate();
    return;
  }
  TKestControl::WriteProperty(id, value);
}

// The stream after the control's fields: the two label lists, the text (through its setter), the
// frame, the nine border pictures with their alignments, the scroll and check pictures, the top
// index, a byte before 104, the alignment, the check marks, the handlers, the flags and the state.
void TKestCustomListBox::SaveToStream(ByteWriter& out, std::int32_t version) const {
  // Saving needs both label lists even for a list that was never shown, hence the const_cast to
  // build them.
  TKestControl::SaveToStream(out, version);
  const_cast<TKestCustomListBox*>(this)->EnsureLabels();
  // Handler texts are read through TKestObject's ReadProperty rather than this class's overrides.
  // A missing handler is saved as an empty string.
  const auto text = [this](std::uint8_t id) { return AsStr(TKestObject::ReadProperty(id).value_or(std::string())); };
  labels_->SaveToStream(out, version);
  hover_labels_->SaveToStream(out, version);
  out.LString(text_);
  // Seven int32 values in this order; LoadFromStream reads them back in the same order.
  for (const std::int32_t v : {spacing_, alpha_, margin_x_, margin_y_, border_width_, border_color_, row_count_}) out.I32(v);
  // Each picture is followed by its row's horizontal align (i / 3) and its column's vertical align
  // (3 + i % 3). Picture 5, the right edge, writes aligns 1 and 5. Every align is written three
  // times, and the loader keeps the last copy.
  for (std::size_t i = 0; i < border_sources_.size(); ++i) {
    out.LString(border_sources_[i]);
    // The aligns: top/centre/bottom rows share a horizontal one, left/centre/right columns a
    // vertical one.
    out.U8(static_cast<std::uint8_t>(border_aligns_[i / 3]));
    out.U8(static_cast<std::uint8_t>(border_aligns_[3 + i % 3]));
  }
  out.LString(scroll_source_);
  out.LString(check_source_);
  out.I32(top_index_);
  // Versions below 104 carry one extra zero byte, which the loader skips.
  if (version < 104) out.U8(0);
  out.U8(static_cast<std::uint8_t>(halign_));
  // One raw byte per item with no count. The loader takes its count from the text read earlier, so
  // the text must come first.
  out.Raw(ByteSpan(checks_.data(), checks_.size()));
  out.LString(text(PR_ONSELECT));
  out.Bool(disabled_);
  out.I32(index_);
  // SavedState supplies the derived class's state, which LoadFromStream hands back through
  // RestoreState.
  out.I32(SavedState());
  // The idle handler exists from version 131, the hover handlers from 134.
  if (version > 130) out.LString(text(PR_ONIDLE));
  if (version > 133) {
    out.LString(text(PR_ONMAPIN));
    out.LString(text(PR_ONMAPOUT));
  }
}

// Mirrors SaveToStream field by field. SetText sizes checks_ to the loaded item count before the
// check bytes are read.
void TKestCustomListBox::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  EnsureLabels();
  labels_->LoadFromStream(in, version);
  hover_labels_->LoadFromStream(in, version);
  SetText(in.LString());
  spacing_ = in.I32(), alpha_ = in.I32(), margin_x_ = in.I32(), margin_y_ = in.I32();
  border_width_ = in.I32(), border_color_ = in.I32();
  // Assigned directly, bypassing layout_value; the needs_layout_ set at the end covers it.
  row_count_ = static_cast<std::int32_t>(EffectiveRowCount(in.I32()));
  for (std::size_t i = 0; i < border_sources_.size(); ++i) {
    // Going through WriteProperty loads each border picture and resets its animation. The aligns
    // are assigned straight away, so the last copy of each wins.
    WriteProperty(static_cast<std::uint8_t>(PR_BORDERSOURCETL + i), in.LString());
    border_aligns_[i / 3] = in.U8();
    border_aligns_[3 + i % 3] = in.U8();
  }
  // The scroll and check names are held until the end, and the top index and selection are clamped
  // only once the item count is known.
  const std::string scroll = in.LString(), check = in.LString();
  const std::int32_t top = in.I32();
  if (version < 104) in.U8();
  halign_ = in.U8();
  // One byte per item the text gave; Take checks them against the bytes left.
  const ByteSpan checks = in.Take(checks_.size());
  checks_.assign(checks.begin(), checks.end());
  stored_[PR_ONSELECT] = in.LString();
  disabled_ = in.Bool();
  const std::int32_t index = in.I32();
  const std::int32_t state = in.I32();
  if (version > 130) stored_[PR_ONIDLE] = in.LString();
  if (version > 133) {
    stored_[PR_ONMAPIN] = in.LString();
    stored_[PR_ONMAPOUT] = in.LString();
  }
  // alpha_ was assigned directly, so the label lists get it here.
  labels_->SetAlpha(alpha_);
  hover_labels_->SetAlpha(alpha_);
  SetPicture(scroll_pictures_, scroll_source_, scroll);
  SetPicture(check_pictures_, check_source_, check);
  top_index_ = static_cast<std::int32_t>(ClampTopIndex(top, static_cast<std::int64_t>(items_.size()), row_count_));
  index_ = items_.empty() ? -1 : std::clamp<std::int32_t>(index, -1, static_cast<std::int32_t>(items_.size()) - 1);
  // No hover or press survives a load.
  hover_index_ = -1;
  drag_mode_ = -1;
  RestoreState(state);
  needs_layout_ = true;
}

// The frame time is kept for MouseDrag's repeat timer. The layout runs first so that painting and
// hit tests see current sizes.
bool TKestCustomListBox::Update(std::int32_t frame_time) {
  last_frame_ms_ = frame_time;
  LayOutIfNeeded();
  AnimateBorders(frame_time);
  return TKestControl::Update(frame_time);
}

// Coordinates are relative to the list's top-left. In a thumb drag (mode 0) the top index follows
// the thumb placed at pointer y minus the grab offset from LBtnDown; otherwise the hover follows
// the pointer.
void TKestCustomListBox::MouseMove() {
  TKestBase* base = GetBase();
  if (base) {
    const std::int64_t x = base->PointerX() - GetScreenLeft(), y = base->PointerY() - GetScreenTop();
    if (drag_mode_ == 0) {
      const ListContent content = Content();
      const BarGeometry bar = ScrollBarGeometry(CurrentLayout(), Frame(), content);
      SetTopIndex(TopIndexForThumb(bar, content, y - drag_offset_));
    } else if (TakesInput()) {
      SetHover(ItemAt(CurrentLayout(), Frame(), Content(), x, y));
    }
  }
  TKestControl::MouseMove();
}

void TKestCustomListBox::MouseOut(TKestControl* next) {
  // While a press is held, the hover stays, so LBtnUp can still choose it.
  if (drag_mode_ < 0) SetHover(-1);
  TKestControl::MouseOut(next);
}

// Modes 1 and 2 move one row up or down; 3 and 4 move a page of rows. With top 10 and 6 rows, mode
// 3 asks for 4, which SetTopIndex then clamps.
void TKestCustomListBox::StepBar(std::int32_t mode) {
  const std::int64_t rows = EffectiveRowCount(row_count_);
  switch (mode) {
    case 1: SetTopIndex(std::int64_t{top_index_} - 1); break;
    case 2: SetTopIndex(std::int64_t{top_index_} + 1); break;
    case 3: SetTopIndex(top_index_ - rows); break;
    case 4: SetTopIndex(top_index_ + rows); break;
    default: break;
  }
}

// True only while the pointer is still over the bar part that was pressed, so sliding off a held
// arrow pauses the repeat. Modes 0 and 5 always give false.
bool TKestCustomListBox::PointerOnPressedPart() const {
  TKestBase* base = const_cast<TKestCustomListBox*>(this)->GetBase();
  if (!base) return false;
  const std::int64_t x = base->PointerX() - GetScreenLeft(), y = base->PointerY() - GetScreenTop();
  const ListLayout layout = CurrentLayout();
  const BarPart part = BarPartAt(layout, ScrollBarGeometry(layout, Frame(), Content()), x, y);
  switch (drag_mode_) {
    case 1: return part == BarPart::UpArrow;
    case 2: return part == BarPart::DownArrow;
    case 3: return part == BarPart::PageUp;
    case 4: return part == BarPart::PageDown;
    default: return false;
  }
}

// A disabled list, or one with no base, gets only the base handling and captures nothing. The bar
// part under the pointer picks drag_mode_: 0 thumb, 1 to 4 arrows and page areas, 5 the item area.
void TKestCustomListBox::LBtnDown() {
  TKestBase* base = GetBase();
  if (disabled_ || base == nullptr) {
    TKestControl::LBtnDown();
    return;
  }
  const std::int64_t x = base->PointerX() - GetScreenLeft(), y = base->PointerY() - GetScreenTop();
  const ListLayout layout = CurrentLayout();
  const BarGeometry bar = ScrollBarGeometry(layout, Frame(), Content());
  switch (BarPartAt(layout, bar, x, y)) {
    case BarPart::Thumb:
      drag_mode_ = 0;
      // A press at y 70 on a thumb whose top is at 60 keeps an offset of 10; the pointer later at
      // 90 then puts the thumb top at 80.
      drag_offset_ = y - bar.thumb_top;
      break;
    case BarPart::UpArrow: drag_mode_ = 1; break;
    case BarPart::DownArrow: drag_mode_ = 2; break;
    case BarPart::PageUp: drag_mode_ = 3; break;
    case BarPart::PageDown: drag_mode_ = 4; break;
    case BarPart::None:
      drag_mode_ = 5;
      // A click moves the pointer in the same frame: the item under it is the one pressed.
      if (TakesInput()) SetHover(ItemAt(layout, Frame(), Content(), x, y));
      break;
  }
  // Arrows and page areas step at once on the press, then wait kFirstRepeatMs before repeating.
  if (drag_mode_ >= 1 && drag_mode_ <= 4) {
    StepBar(drag_mode_);
    repeat_timer_ = kFirstRepeatMs;
  }
  RaiseEvent(PR_ONLBTNDOWN, RelativePointer(), Duplicates::Queue);
  // The click is the list's: it holds the pointer until the button is released.
  base->left_click = false;
  base->capture_flags |= 4;
}

// Only modes 1 to 4 repeat. The timer restarts even when the pointer is off the pressed part, so
// coming back steps again within kRepeatMs.
void TKestCustomListBox::MouseDrag() {
  if (drag_mode_ < 1 || drag_mode_ > 4) return;
  repeat_timer_ -= last_frame_ms_;
  if (repeat_timer_ > 0) return;
  if (PointerOnPressedPart()) StepBar(drag_mode_);
  repeat_timer_ = kRepeatMs;
}

void TKestCustomListBox::LBtnUp() {
  // Computed before drag_mode_ is reset. An item press chooses only if a row is hovered and the
  // list is not busy, and Select runs after the base release handling.
  const bool chose = drag_mode_ == 5 && hover_index_ >= 0 && !IsBusy();
  drag_mode_ = -1;
  Invalidate();
  TKestControl::LBtnUp();
  if (chose) Select(hover_index_);
}

// Each of the four keys that MoveByKey handles is checked in turn, so two keys in one frame each
// move the top and the hover.
void TKestCustomListBox::KeyRepeat() {
  if (TakesInput()) {
    for (const std::uint8_t key : {std::uint8_t{38}, std::uint8_t{40}, std::uint8_t{33}, std::uint8_t{34}}) {
      // A key pressed and released within one frame still counts as pressed.
      if (!Owner().KeyPressedOrRepeated(key) && !Owner().KeyPressed(key)) continue;
      const ListMove move = MoveByKey(key, hover_index_, Content());
      SetTopIndex(move.top);
      SetHover(static_cast<std::int32_t>(move.hover));
    }
  }
  TKestControl::KeyRepeat();
}

// Only the Checked flag is supported; other flags or out-of-range items give nullopt, and
// SetItemFlag returns false for them.
std::optional<bool> TKestCustomListBox::GetItemFlag(ItemFlag flag, std::int32_t item) const {
  if (flag != ItemFlag::Checked || item < 0 || item >= static_cast<std::int32_t>(checks_.size())) return std::nullopt;
  return checks_[static_cast<std::size_t>(item)] != 0;
}

bool TKestCustomListBox::SetItemFlag(ItemFlag flag, std::int32_t item, bool value) {
  if (flag != ItemFlag::Checked || item < 0 || item >= static_cast<std::int32_t>(checks_.size())) return false;
  checks_[static_cast<std::size_t>(item)] = value ? 1 : 0;
  Invalidate();
  return true;
}

// Nothing is drawn for an empty rect or an alpha of 0 or less. Painting is clipped to the list's
// current rect, and ClipRestorer puts the old clip back on return.
void TKestCustomListBox::PaintSelf(TCustomDIBX& target) {
  const Rect r = GetScreenRect();
  if (r.IsEmpty() || alpha_ <= 0) return;
  ClipRestorer restore(target);
  target.SetClip({Intersect(target.ClipLimit(), r), true});
  // Fully opaque at alpha 255 or more; otherwise blended at alpha_.
  const auto fill = [&](const Rect& area, std::int32_t colour) {
    const auto pixel = static_cast<std::uint32_t>(target.ColorToPixel(colour));
    if (alpha_ >= 255) target.FillRect(area, pixel);
    else target.FillRectAlpha(area, pixel, alpha_);
  };
  // The layout of the full height: the animated height only cuts it.
  const ListContent content = Content();
  const ListLayout layout = LayOutList(Frame(), content);
  const Rect whole{r.left, r.top, r.left + layout.width, r.top + layout.height};
  // Negative colours mean no background and no frame.
  if (color_ >= 0) fill(whole, color_);
  if (border_width_ > 0 && border_color_ >= 0) {
    const auto pixel = static_cast<std::uint32_t>(target.ColorToPixel(border_color_));
    if (alpha_ >= 255) target.FrameRect(whole, border_width_, pixel);
    else target.FrameRectAlpha(whole, border_width_, alpha_, pixel);
  }
  // The border pictures sit inside the frame line, whose width is clamped to 0 through
  // kMaxListSide.
  const std::int32_t bw = std::clamp(border_width_, 0, static_cast<std::int32_t>(kMaxListSide));
  PaintBorder(target, {whole.left + bw, whole.top + bw, whole.right - bw, whole.bottom - bw});
  const std::int64_t pitch = content.line_height + std::max(spacing_, 0);
  const Rect items = Offset(layout.items, r.left, r.top);
  // Rows stop at the last item. The hovered row gets the hover bar and its label from the hover
  // list.
  for (std::int64_t row = 0; row < layout.rows; ++row) {
    const std::int64_t item = top_index_ + row;
    if (item >= static_cast<std::int64_t>(items_.size())) break;
    const std::int32_t y = Clamp32(items.top + row * pitch);
    const bool hovered = item == hover_index_;
    if (hovered && HoverColor() >= 0) fill({items.left, y, items.right, Clamp32(y + content.line_height)}, HoverColor());
    TVxLabelList* list = Labels(hovered);
    if (list == nullptr) continue;
    TVxLabelDIB* label = list->Get(static_cast<std::size_t>(item));
    if (label == nullptr) continue;
    TCustomDIBX* check = FirstFrame(check_pictures_);
    const std::int32_t check_width = check ? check->Width() : 0;
    // Every label is shifted right by the check picture's width, checked or not, so labels stay
    // aligned.
    if (check && checks_[static_cast<std::size_t>(item)] != 0)
      target.Draw(items.left, y, *check, {0, 0, check->Width(), check->Height()}, Flip::None, Keyed::Yes);
    const Rect text{items.left + check_width, items.top, items.right, items.bottom};
    std::int32_t x = text.left;
    // Centring a 40-pixel label in a 100-pixel text area puts it 30 pixels in; align 2 puts it
    // against the right edge.
    if (halign_ == 1) x = Clamp32(text.left + (text.Width() - label->Width()) / 2);
    else if (halign_ == 2) x = text.right - label->Width();
    // The target is set only around the draw, so the list keeps no pointer to it afterwards.
    list->TargetSurface = &target;
    label->Draw(x, y);
    list->TargetSurface = nullptr;
  }
  PaintScrollBar(target, r, layout, content);
}

// Picture i's current animation frame, or null when that frame is not valid.
TCustomDIBX* TKestCustomListBox::BorderFrame(std::size_t i) const {
  auto& list = const_cast<TKestImageList&>(border_pictures_[i]);
  return list.Valid(border_frame_[i]) ? list.At(border_frame_[i]).Shown(0) : nullptr;
}

// Does nothing while PR_ANIPAUSED is true; pictures with fewer than two frames stay still. With
// delays of 100, 30 ms left and a 50 ms frame, the time drops to -20, the next frame is shown and
// 80 remains. Negative frame times and delays count as 0.
void TKestCustomListBox::AnimateBorders(std::int32_t frame_time) {
  if (AsBool(ReadProperty(PR_ANIPAUSED).value_or(false))) return;
  bool changed = false;
  for (std::size_t i = 0; i < border_pictures_.size(); ++i) {
    TKestImageList& list = border_pictures_[i];
    if (list.Count() < 2) continue;
    border_time_left_[i] -= std::max(frame_time, 0);
    // At most one pass of the frames per update, so delays of 0 cannot hold the loop.
    for (std::size_t steps = 0; border_time_left_[i] < 1 && steps < list.Count(); ++steps) {
      border_frame_[i] = (border_frame_[i] + 1) % static_cast<std::int32_t>(list.Count());
      border_time_left_[i] += std::max(list.At(border_frame_[i]).Delay(), 0);
      changed = true;
    }
    // Floored at 0 when the step limit ends the loop early.
    border_time_left_[i] = std::max(border_time_left_[i], 0);
  }
  if (changed) Invalidate();
}

namespace {
// Where tiles of `tile` pixels start so that the run [from, to) is covered and the tile grid meets
// the end the alignment names (0 the start, 1 the centre, 2 the end).
std::int64_t TileOrigin(std::int64_t from, std::int64_t to, std::int64_t tile, std::int32_t align) {
  // For from 10, to 35 and tile 10, span is 25 and covered is 30. Align 2 starts at 5, so the
  // tiles end at 35; align 1 starts at 10 + (-5 / 2) = 8, as the division truncates toward zero;
  // align 0 starts at 10.
  const std::int64_t span = to - from, covered = (span + tile - 1) / tile * tile;
  if (align == 2) return to - covered;
  if (align == 1) return from + (span - covered) / 2;
  return from;
}
}  // namespace

// Side widths and heights come from Frame, the widest or highest picture per side. The centre is
// tiled first, then the four edges, and the corners last, on top of them.
void TKestCustomListBox::PaintBorder(TCustomDIBX& target, const Rect& inside) {
  const ListFrame f = Frame();
  const std::int64_t left = inside.left + f.border_left, right = inside.right - f.border_right;
  const std::int64_t top = inside.top + f.border_top, bottom = inside.bottom - f.border_bottom;
  // Picture i drawn over the area, tiled across and down from the aligned ends.
  const auto tile = [&](std::size_t i, Rect area, std::int32_t halign, std::int32_t valign) {
    TCustomDIBX* picture = BorderFrame(i);
    // Each tiled area is cut to the inside rect, and its own clip keeps partial tiles within it.
    area = Intersect(area, inside);
    if (picture == nullptr || area.IsEmpty() || picture->Width() <= 0 || picture->Height() <= 0) return;
    ClipRestorer restore(target);
    target.SetClip({Intersect(target.ClipLimit(), area), true});
    const Rect whole{0, 0, picture->Width(), picture->Height()};
    const std::int64_t x0 = TileOrigin(area.left, area.right, picture->Width(), halign);
    const std::int64_t y0 = TileOrigin(area.top, area.bottom, picture->Height(), valign);
    for (std::int64_t y = y0; y < area.bottom; y += picture->Height())
      for (std::int64_t x = x0; x < area.right; x += picture->Width()) {
        if (alpha_ >= 255) target.Draw(Clamp32(x), Clamp32(y), *picture, whole, Flip::None, Keyed::Yes);
        else target.DrawAlpha(Clamp32(x), Clamp32(y), *picture, whole, alpha_, Flip::None, Keyed::Yes);
      }
  };
  const auto box = [](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return Rect{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
  };
  const std::int32_t halign_t = border_aligns_[0], halign_c = border_aligns_[1], halign_b = border_aligns_[2];
  const std::int32_t valign_l = border_aligns_[3], valign_c = border_aligns_[4], valign_r = border_aligns_[5];
  tile(4, box(left, top, right, bottom), halign_c, valign_c);
  // The top and bottom edges take the horizontal aligns of their rows; the side edges take the
  // vertical aligns of their columns.
  tile(1, box(left, inside.top, right, top), halign_t, 0);
  tile(7, box(left, bottom, right, inside.bottom), halign_b, 0);
  tile(3, box(inside.left, top, left, bottom), 0, valign_l);
  tile(5, box(right, top, inside.right, bottom), 0, valign_r);
  // The corners sit once in their corners: the right ones against the right edge, the bottom ones
  // against the bottom.
  const auto corner = [&](std::size_t i, bool at_right, bool at_bottom) {
    TCustomDIBX* picture = BorderFrame(i);
    if (picture == nullptr) return;
    const std::int64_t x = at_right ? inside.right - picture->Width() : inside.left;
    const std::int64_t y = at_bottom ? inside.bottom - picture->Height() : inside.top;
    // The area is exactly the picture's size, so each corner is drawn once, cut only where the
    // inside rect is smaller.
    tile(i, box(x, y, x + picture->Width(), y + picture->Height()), 0, 0);
  };
  corner(0, false, false);
  corner(2, true, false);
  corner(6, false, true);
  corner(8, true, true);
}

// Needs both a scroll picture and a non-empty bar rect. The track cell repeats from track_top to
// track_bottom under a clip to the track, and a zero-height picture still steps by 1.
void TKestCustomListBox::PaintScrollBar(TCustomDIBX& target, const Rect& screen, const ListLayout& layout,
                                        const ListContent& content) {
  TCustomDIBX* picture = FirstFrame(scroll_pictures_);
  if (picture == nullptr || layout.bar.IsEmpty()) return;
  const BarGeometry g = ScrollBarGeometry(layout, Frame(), content);
  const std::int32_t cell = picture->Width() / 4, cell_h = picture->Height();
  const std::int32_t x = screen.left + layout.bar.left, top = screen.top;
  const auto cell_rect = [&](int n) { return Rect{n * cell, 0, (n + 1) * cell, cell_h}; };
  // The track cell repeats down the track; the thumb cell is stretched to the thumb's length.
  for (std::int64_t y = g.track_top; y < g.track_bottom; y += std::max(cell_h, 1)) {
    ClipRestorer track(target);
    target.SetClip({Intersect(target.ClipLimit(), Rect{x, Clamp32(top + g.track_top), x + cell, Clamp32(top + g.track_bottom)}), true});
    target.Draw(x, Clamp32(top + y), *picture, cell_rect(2), Flip::None, Keyed::Yes);
  }
  // The thumb is stretched only when it has length; the arrows are drawn last, at the bar top and
  // at track_bottom.
  if (g.thumb_length > 0)
    target.StretchDraw({x, Clamp32(top + g.thumb_top), x + cell, Clamp32(top + g.thumb_top + g.thumb_length)}, *picture,
                       cell_rect(3), 255);
  target.Draw(x, Clamp32(top + layout.bar.top), *picture, cell_rect(0), Flip::None, Keyed::Yes);
  target.Draw(x, Clamp32(top + g.track_bottom), *picture, cell_rect(1), Flip::None, Keyed::Yes);
}

// ============================================================== TKestMenu

TKestMenu::TKestMenu(TKestBaseList& owner) : TKestCustomListBox(owner, LT_MENU) {}

// Queues an event only when a handler text is set for that event id.
void TKestMenu::Announce(std::uint8_t id) {
  std::string handler = EventHandler(id);
  if (!handler.empty()) Owner().Events().Add({std::move(handler), Id(), id, 0, {}});
}

// Only the choice and the closing events count; opening events do not delay the end.
bool TKestMenu::AnyWaiting() const {
  return HasWaitingEvent(PR_ONSELECT) || HasWaitingEvent(PR_ONCLOSING) || HasWaitingEvent(PR_ONCLOSED);
}

// Ids above LP_STOPFADE are ignored. Fade and plain forms compare equal, so asking LP_PLAYFADE of
// a menu in LP_PLAY does nothing. The focus is read before the mode changes, so a closing menu
// that held it asks the owner to refocus.
void TKestMenu::SetPlayMode(std::uint8_t mode) {
  if (mode > LP_STOPFADE) return;
  const auto plain = [](std::uint8_t m) -> std::uint8_t { return m == LP_PLAYFADE ? std::uint8_t{LP_PLAY} : m == LP_STOPFADE ? std::uint8_t{LP_STOP} : m; };
  if (plain(mode) == plain(play_mode_)) return;
  const bool had_focus = Owner().FocusObject() == this;
  play_mode_ = mode;
  switch (mode) {
    // A plain open lays out at once, takes that height as the full height and raises both opening
    // events together.
    case LP_PLAY:
      state_ = 0;
      needs_layout_ = true;
      LayOutIfNeeded();
      full_height_ = Height();
      Announce(PR_ONOPENING);
      Announce(PR_ONOPENED);
      return;
    // Fading modes only set a state; Update carries them out frame by frame.
    case LP_PLAYFADE: state_ = 100; return;
    case LP_STOP:
      SetHeight(0);
      state_ = 0;
      if (had_focus) Owner().RequestRefocus();
      Announce(PR_ONCLOSING);
      Announce(PR_ONCLOSED);
      return;
    case LP_STOPFADE:
      state_ = 200;
      if (had_focus) Owner().RequestRefocus();
      return;
    default: return;
  }
}

// clock_ adds up non-negative frame times, and elapsed counts from the current state's start.
// State 10 closes with a fade; 100 to 102 open; 200 and 201 close; 300 and 301 raise both closing
// events at once; every path ends in 302.
bool TKestMenu::Update(std::int32_t frame_time) {
  clock_ += std::max(frame_time, 0);
  const std::int64_t elapsed = clock_ - state_time_;
  switch (state_) {
    case 0: break;
    case 10:
      LayOutIfNeeded();
      SetPlayMode(LP_STOPFADE);
      break;
    case 100:
      needs_layout_ = true;
      LayOutIfNeeded();
      Announce(PR_ONOPENING);
      full_height_ = CurrentLayout().height;
      SetHeight(0);
      state_ = 101;
      break;
    // The fade's clock starts on the frame after the height drops to 0.
    case 101:
      state_time_ = clock_;
      state_ = 102;
      break;
    case 102:
      // With a delay of 200, 50 ms in gives FadeHeight(50, full, 200, true); a delay of 0 or less
      // opens fully at once.
      if (delay_ > 0 && elapsed < delay_) {
        SetHeight(FadeHeight(elapsed, full_height_, delay_, true));
      } else {
        SetHeight(full_height_);
        state_ = 0;
        Announce(PR_ONOPENED);
      }
      break;
    case 200:
      busy_ = true;
      state_time_ = clock_;
      Announce(PR_ONCLOSING);
      state_ = 201;
      break;
    case 201:
      busy_ = true;
      if (delay_ > 0 && elapsed < delay_) {
        SetHeight(FadeHeight(elapsed, full_height_, delay_, false));
      } else {
        SetHeight(0);
        Announce(PR_ONCLOSED);
        state_ = 302;
      }
      break;
    case 300:
      busy_ = true;
      Announce(PR_ONCLOSING);
      Announce(PR_ONCLOSED);
      state_ = 301;
      break;
    case 301: state_ = 302; break;
    // State 302 returns before the list box update, so no layout, border animation or control
    // update runs in it.
    case 302:
      // Destroyed only once nothing of it waits: its choice and its closing events run first.
      return !AnyWaiting();
    // Any unknown state falls back to open.
    default: state_ = 0; break;
  }
  return TKestCustomListBox::Update(frame_time);
}

// index_ equals the item only when the base accepted it; with auto-scrap the menu then closes
// through state 300.
void TKestMenu::Select(std::int32_t item) {
  TKestCustomListBox::Select(item);
  if (AutoScrap() && index_ == item) {
    busy_ = true;
    state_ = 300;
  }
}

// Refused while busy, or when mouse input is ignored other than for left clicks. Otherwise the
// menu starts its fading close through state 10.
bool TKestMenu::RightClickClose() {
  if (busy_ || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_LCLICK)) return false;
  busy_ = true;
  state_ = 10;
  // A closed menu chose nothing: the last choice is not left behind.
  Owner().ReportSelection("", -1);
  return true;
}

// When PR_RCLICKSCRAP is set and the list is enabled, the right click is consumed: the choice is
// cleared and the menu fades closed.
void TKestMenu::RBtnDown() {
  const std::optional<PropValue> scrap = ReadProperty(PR_RCLICKSCRAP);
  if (!disabled_ && scrap && AsBool(*scrap)) {
    Owner().ReportSelection("", -1);
    SetPlayMode(LP_STOPFADE);
    if (TKestBase* base = GetBase()) base->right_click = false;
    return;
  }
  TKestCustomListBox::RBtnDown();
}

// A stopped or stopping menu skips the list-box keys and uses only the control's handling.
void TKestMenu::KeyRepeat() {
  if (play_mode_ == LP_STOP || play_mode_ == LP_STOPFADE) {
    TKestControl::KeyRepeat();
    return;
  }
  TKestCustomListBox::KeyRepeat();
  // Choosing returns at once, so the closing key is not checked in the same frame.
  if ((Owner().KeyPressed(13) || Owner().KeyPressed(32)) && HoverIndex() >= 0 && !busy_) {
    Select(HoverIndex());
    return;
  }
  const std::optional<PropValue> scrap = ReadProperty(PR_RCLICKSCRAP);
  // Closes like RightClickClose, but without its mouse-ignore check.
  if (Owner().KeyPressed(27) && scrap && AsBool(*scrap) && state_ < 300 && !busy_) {
    busy_ = true;
    state_ = 10;
    Owner().ReportSelection("", -1);
  }
}

std::optional<PropValue> TKestMenu::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_DELAY: return delay_;
    case PR_HOVERCOLOR: return hover_color_;
    case PR_ORIGHEIGHT: return full_height_;
    case PR_PLAYING:
      // True only when the menu is open or opening (states 0 and 100 to 102) and its mode is a
      // play mode; state 201, for example, reads false.
      return (state_ == 0 || (state_ >= 100 && state_ <= 102)) && (play_mode_ == LP_PLAY || play_mode_ == LP_PLAYFADE);
    default: return TKestCustomListBox::ReadProperty(id);
  }
}

namespace {
// The menu states a stream may name; any other reads as 0 (open).
constexpr std::int32_t kMenuStates[] = {0, 10, 100, 101, 102, 200, 201, 300, 301, 302};
}  // namespace

// A state not in the table, such as 150, becomes 0.
void TKestMenu::RestoreState(std::int32_t state) {
  state_ = std::find(std::begin(kMenuStates), std::end(kMenuStates), state) != std::end(kMenuStates) ? state : 0;
}

// Appended after the list box's fields. The state itself travels in the list box's part, through
// SavedState.
void TKestMenu::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestCustomListBox::SaveToStream(out, version);
  const auto text = [this](std::uint8_t id) { return AsStr(TKestObject::ReadProperty(id).value_or(std::string())); };
  out.I32(delay_);
  out.I32(hover_color_);
  out.Bool(AutoScrap());
  out.Bool(AsBool(TKestObject::ReadProperty(PR_RCLICKSCRAP).value_or(false)));
  out.U8(play_mode_);
  for (const std::uint8_t id : {PR_ONOPENING, PR_ONOPENED, PR_ONCLOSING, PR_ONCLOSED}) out.LString(text(id));
}

// Reads SaveToStream's fields in the same order. A play mode byte above LP_STOPFADE loads as
// LP_STOP.
void TKestMenu::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestCustomListBox::LoadFromStream(in, version, depth);
  delay_ = in.I32();
  hover_color_ = in.I32();
  stored_[PR_AUTOSCRAP] = in.Bool();
  stored_[PR_RCLICKSCRAP] = in.Bool();
  const std::uint8_t mode = in.U8();
  play_mode_ = mode <= LP_STOPFADE ? mode : std::uint8_t{LP_STOP};
  for (const std::uint8_t id : {PR_ONOPENING, PR_ONOPENED, PR_ONCLOSING, PR_ONCLOSED}) stored_[id] = in.LString();
  // A menu saved while it opened or closed comes back laid out, its full height its height.
  busy_ = state_ >= 200;
  const bool stopped = play_mode_ == LP_STOP;
  // state_ is held at 0 across the layout and restored afterwards. A stopped menu gets height 0.
  const std::int32_t state = state_;
  state_ = 0;
  LayOutIfNeeded();
  if (stopped) SetHeight(0);
  state_ = state;
  full_height_ = CurrentLayout().height;
  // The fade of a restored opening or closing restarts its timing from now.
  state_time_ = clock_;
}

void TKestMenu::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    // The delay only matters to the next fade in Update, so nothing repaints.
    case PR_DELAY: delay_ = AsInt(value); return;
    case PR_HOVERCOLOR: hover_color_ = AsInt(value); Invalidate(); return;
    default: TKestCustomListBox::WriteProperty(id, value); return;
  }
}

}  // namespace kest
