/*
 * Implements the message box. Text is parsed into word_'s elements, which are expanded and laid
 * out into pages_; page_index_ picks the shown page, which Update reveals step by step and
 * PaintSelf draws. ApplySettings copies the services and the box's state into the word before each
 * render, reveal, hover or layout. StartPage raises PR_ONPLAYSTART and reports the page. Update
 * then skips one frame and waits for that handler before revealing. When the reveal ends, Update
 * commits the read mark and raises PR_ONPLAYEND. The pointer methods route hover and clicks
 * through the word's link hit test.
 */
#include "objects/message/mes.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/errors.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "render/glyphs/font_pixel_manager.h"
#include "render/surface.h"
#include "text/glyph_stream.h"
#include "text/plain_text.h"
#include "text/text_block.h"

namespace kest {

namespace {

// Lines of a text, split at CR LF, CR or LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else {
      line.push_back(c);
    }
  }
  // "a\r\nb\n" gives {"a", "b"}: a trailing break adds no empty line. An empty text still gives
  // one empty line, so callers always get at least one argument.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // CR LF goes between lines only, never after the last one.
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  return joined;
}

}  // namespace

TKestMes::TKestMes(TKestBaseList& owner) : TKestControl(owner, LT_MES) {
  word_.SmoothLevel = kMaxGlyphLevel;
  word_.Paging = true;
  word_.DefaultSize = 16;
  // Events that the word passes during the reveal go to OnEvent, which raises PR_ONNOTIFY.
  word_.EventHandler = [this](const std::string& value) { OnEvent(value); };
}

TKestMes::~TKestMes() = default;

TWdPage* TKestMes::Shown() {
  // Gives null while page_index_ is -1 (no page chosen, as after Rebuild without start) or is not
  // below the page count.
  return page_index_ >= 0 && page_index_ < PageCount() ? &pages_[static_cast<std::size_t>(page_index_)] : nullptr;
}

const TWdPage* TKestMes::ShownPage() const {
  return page_index_ >= 0 && page_index_ < PageCount() ? &pages_[static_cast<std::size_t>(page_index_)] : nullptr;
}

std::string TKestMes::ShownText() const {
  const TWdPage* page = ShownPage();
  if (page == nullptr) return {};
  const auto [first, last] = PageElementRange(*page);
  if (last < 0) return {};
  // Pages stacked from several commands read as one line (or more) each; the line break or
  // CLEAR that ends a piece is not part of its text.
  std::string text;
  std::size_t from = static_cast<std::size_t>(first);
  const std::size_t end = static_cast<std::size_t>(last) + 1;
  // The page is cut into pieces at each stack start after `from`. For a page of elements 0..9 with
  // stacks starting at 0, 4 and 7, the pieces are [0,4), [4,7) and [7,10).
  const auto next_start = std::upper_bound(stack_starts_.begin(), stack_starts_.end(), from);
  for (auto start = next_start;; ++start) {
    const std::size_t to = start == stack_starts_.end() ? end : std::min(*start, end);
    std::string piece = PlainText(word_, from, to, VarText::Produced);
    while (!piece.empty() && piece.back() == '\n') piece.pop_back();
    // An empty piece adds no separator, so no blank line stands for it.
    if (!text.empty() && !piece.empty()) text += '\n';
    text += piece;
    if (to >= end) break;
    from = to;
  }
  std::string crlf;
  // Each LF becomes CR LF here, so the result matches the CR LF line breaks that PR_TEXT reports.
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// A page whose end has not been reported yet still plays: a script waiting on the box moves on
// only after the page was entered in the read marks and PR_ONPLAYEND was queued.
bool TKestMes::Playing() const {
  const TWdPage* page = ShownPage();
  // Any page before the last counts as playing even after its reveal ended. The last page plays
  // until the word stops revealing it and its reveal is marked finished.
  return page != nullptr && (page_index_ < PageCount() - 1 || word_.IsRevealing(*page) || !page->reveal.finished);
}

std::int32_t TKestMes::CharacterDelay() const {
  // An explicit PR_DELAY wins; otherwise the services' text delay is used, or 0 when that service
  // is absent.
  if (delay_) return *delay_;
  const MessageServices& services = Owner().Messages();
  return services.text_delay ? services.text_delay() : 0;
}

// The word takes what the box and the player give it now, before every use.
void TKestMes::ApplySettings() {
  const MessageServices& services = Owner().Messages();
  word_.Glyphs = services.glyphs;
  word_.Evaluate = services.evaluate;
  word_.Speed = text_delay_;
  word_.Hold = paused_ || text_paused_;
  word_.EventsEnabled = !EventHandler(PR_ONNOTIFY).empty();
  word_.Alpha = std::clamp(alpha_, 0, 511);
  // The screen position is clamped to half the int32 range before narrowing, so a box far off
  // screen still yields a value that fits.
  word_.OriginX = static_cast<std::int32_t>(std::clamp<std::int64_t>(GetScreenLeft(), INT32_MIN / 2, INT32_MAX / 2));
  word_.OriginY = static_cast<std::int32_t>(std::clamp<std::int64_t>(GetScreenTop(), INT32_MIN / 2, INT32_MAX / 2));
  // The glyph service's level is set to this box's smoothing level on every call, not only when it
  // changes.
  if (services.glyphs) services.glyphs->SetLevel(word_.SmoothLevel);
}

void TKestMes::Changed(bool redraw) {
  // The redraw flag makes the next Update or paint render the page again; Invalidate alone only
  // asks for a repaint.
  if (redraw) needs_redraw_ = true;
  Invalidate();
}

void TKestMes::AddDirty(const std::vector<Rect>& rects) {
  TKestBase* base = GetBase();
  // Dirty rectangles are dropped while the box has no base or is hidden.
  if (base == nullptr || !GetVisible()) return;
  for (const Rect& r : rects) base->AddDirtyRect(r);
}

void TKestMes::OnEvent(const std::string& value) {
  // Each line of the event's value becomes one handler argument.
  RaiseEvent(PR_ONNOTIFY, SplitLines(value), Duplicates::Queue);
}

// ---- content

void TKestMes::ParseInto(TVxWord& word, const std::string& block) {
  try {
    // Only the two parse error types are noted under the box's name and swallowed; any other
    // exception propagates.
    ParseTextBlock(word, block, CharacterDelay(), "message text");
  } catch (const MarkupError& error) {
    // The elements before the tag remain; the rest of the text is not shown.
    Owner().Note(Name() + ": " + error.what());
  } catch (const FormatError& error) {
    Owner().Note(Name() + ": " + error.what());
  }
}

void TKestMes::CommitPendingHistory() {
  const MessageServices& services = Owner().Messages();
  if (services.commit_history) services.commit_history(Name());
}

// While a VAR of this box's text runs, its expression can not replace that text.
void TKestMes::SetText(const std::string& text) {
  if (word_.IsExpanding()) return;
  Invalidate();
  // History is cleared before the commit and the rebuild, so the new pages are reported as plain
  // text rather than as a command.
  mes_data_.History.clear();
  text_ = text;
  CommitPendingHistory();
  scroll_base_ = 0;
  BuildPagesFromText();
}

void TKestMes::BuildPagesFromText() {
  pages_.clear();
  stack_starts_.clear();
  ApplySettings();
  ParseInto(word_, text_);
  word_.Expand(0);
  word_.Layout(pages_, 0);
  page_index_ = 0;
  scroll_y_ = 0;
  // With no page, page_index_ stays 0 but Shown still gives null, and no start is reported.
  if (pages_.empty()) return;
  word_.ResetReveal(pages_.front());
  needs_redraw_ = first_draw_ = true;
  // StartPage is called directly because SelectPage would ignore index 0 as the current page.
  StartPage();
}

void TKestMes::InsertText(const TextInsertion& insertion) {
  if (word_.IsExpanding()) return;
  read_mode_ = ReadMode::None;
  scroll_base_ = 0;
  if (insertion.record) {
    read_mode_ = ReadMode::Command;
    read_page_ = insertion.page_file;
    read_command_ = insertion.command;
  }
  mes_data_.History.clear();
  mes_data_.Sources.clear();
  // A single item covering the whole command (first 0, last -1, height 0) makes Rebuild lay the
  // command out into its own pages.
  mes_data_.History.push_back({insertion.page_file, insertion.command, 0, -1, 0, {}});
  flow_ = false;
  events_held_ = insertion.events_held;
  // Rebuild without start leaves page_index_ at -1, so SelectPage(0) is not skipped. It starts
  // page 0 and, in Command mode, records it.
  Rebuild(false);
  if (!pages_.empty()) SelectPage(0);
}

void TKestMes::ClearText() {
  if (word_.IsExpanding()) return;
  read_mode_ = ReadMode::None;
  mes_data_.Sources.clear();
  // SetText with an empty text commits the pending history and builds no pages.
  SetText({});
}

void TKestMes::StartPage() {
  // While a save is read, pages start without events or reports.
  if (loading_) return;
  const MessageServices& services = Owner().Messages();
  const bool read = read_mode_ == ReadMode::Command && !read_page_.empty() && services.is_read &&
                    services.is_read(read_page_, read_command_, page_index_);
  if (!EventHandler(PR_ONPLAYSTART).empty()) RaiseEvent(PR_ONPLAYSTART, {read ? "1" : "0"}, Duplicates::Queue);
  // The next Update only counts this down and returns, which gives the queued start handler a
  // frame.
  start_wait_ = 1;
  if (services.page_started) {
    PageStartReport report;
    report.box = Name();
    // History read mode wins; otherwise any history item marks the text as a command, and anything
    // else counts as plain text.
    report.source = read_mode_ == ReadMode::History ? PageStartReport::Source::History
                    : !mes_data_.History.empty() ? PageStartReport::Source::Command
                                                 : PageStartReport::Source::Text;
    if (report.source == PageStartReport::Source::Command) {
      report.page_file = mes_data_.History.front().page_file;
      report.command = mes_data_.History.front().command;
    }
    report.page_index = page_index_;
    report.page_count = PageCount();
    report.text = ShownText();
    // CR is removed, so the reported text breaks lines with LF alone.
    std::erase(report.text, '\r');
    report.read = read;
    services.page_started(report);
  }
}

void TKestMes::SelectPage(std::int32_t index) {
  // Out-of-range indexes and the current index are ignored.
  if (index < 0 || index >= PageCount() || index == page_index_) return;
  // The pending history of the page being left is committed before the index moves.
  if (Shown() != nullptr) CommitPendingHistory();
  page_index_ = index;
  scroll_y_ = 0;
  StartPage();
  if (read_mode_ == ReadMode::Command) RecordShownPage();
  // Not null here, because the index was checked above.
  TWdPage& page = *Shown();
  word_.ResetReveal(page);
  page.reveal.scroll = 0;
  needs_redraw_ = first_draw_ = true;
  Invalidate();
}

void TKestMes::RecordShownPage() {
  const TWdPage* page = ShownPage();
  if (read_mode_ != ReadMode::Command || read_page_.empty() || page == nullptr) return;
  const MessageServices& services = Owner().Messages();
  const auto [first, last] = PageElementRange(*page);
  // The page's range counts the elements VAR values produced, so the values of every VAR from
  // the command's start go with it: shown again later, a value of another length before the
  // page can not shift the range.
  if (services.set_history_pending)
    services.set_history_pending({Name(), read_page_, JoinLines(word_.PageText(0, last)),
                                  page_index_, first, last, read_command_, Width(), Height()});
  // The read mark is only noted as pending here; Update calls commit_read for this box once the
  // page's reveal ends.
  if (services.set_read_pending) services.set_read_pending(Name(), read_page_, page_index_, read_command_);
}

// ---- pause and update

void TKestMes::ApplyPause() {
  const bool hold = paused_ || text_paused_;
  // This acts only on a change from held to free. Setting one flag while the other still holds
  // leaves the word held.
  if (word_.Hold && !hold)
    if (TWdPage* page = Shown()) page->reveal.event_fired = true;  // the next step spends no time
  word_.Hold = hold;
}

bool TKestMes::Update(std::int32_t frame_time) {
  const bool remove = TKestControl::Update(frame_time);
  // The wait set by StartPage skips exactly one frame; the base class update still ran.
  if (start_wait_ >= 1) {
    --start_wait_;
    return remove;
  }
  // The reveal waits until the start handler was taken, unless the interpreter holds events
  // while this text shows: the handler then runs only afterwards, and waiting for it would
  // stop the text for good.
  if (!events_held_ && HasWaitingEvent(PR_ONPLAYSTART)) return remove;
  TWdPage* page = Shown();
  if (page == nullptr) return remove;
  ApplySettings();
  // A page is rendered only when a setting or a page change asked for it; otherwise the reveal
  // continues on the existing render.
  if (needs_redraw_) {
    word_.RenderPage(*page);
    needs_redraw_ = first_draw_ = false;
    Invalidate();
  }
  const RevealResult step = word_.RevealStep(*page, frame_time);
  // Text that the reveal step passes is raised as PR_ONPLAYING.
  if (!step.text.empty()) RaiseEvent(PR_ONPLAYING, {step.text}, Duplicates::Queue);
  if (step.finished_now) {
    const MessageServices& services = Owner().Messages();
    if (services.commit_read) services.commit_read(Name());
    RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Queue);
    // Clearing this makes later pages wait for their own PR_ONPLAYSTART handler again.
    events_held_ = false;
    // A pointer that came to rest over a link while the page revealed shows it now.
    if (TKestBase* base = GetBase(); base != nullptr && base->hover == Id()) UpdateHover();
  }
  // The rectangles changed by the render and the reveal step are passed to the base.
  AddDirty(word_.DirtyRects);
  return remove;
}

void TKestMes::PaintSelf(TCustomDIBX& target) {
  TWdPage* page = Shown();
  if (page == nullptr) return;
  ApplySettings();
  if (needs_redraw_) {
    word_.RenderPage(*page);
    needs_redraw_ = first_draw_ = false;
  }
  // The target is set only for drawing and reset afterwards, so the word keeps no pointer to the
  // surface between paints.
  word_.Target = &target;
  word_.DrawRect = target.ClipLimit();
  word_.DrawPage(*page);
  word_.Target = nullptr;
}

// ---- pointer

TKestControl* TKestMes::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  TKestControl* hit = TKestControl::HitTest(x, y, modes);
  // A hit on another control, or any result while capture_link_ is off, is returned as the base
  // class gave it.
  if ((hit != nullptr && hit != this) || !capture_link_) return hit;
  // Over plain text the click goes through to what lies below; only a link takes it.
  const Rect r = GetScreenRect();
  // Outside its screen rectangle, or while hidden, the box yields nothing even when the base class
  // found it.
  if (!GetVisible() || x < r.left || y < r.top || x >= r.right || y >= r.bottom) return nullptr;
  const TWdPage* page = ShownPage();
  if (page == nullptr) return nullptr;
  const std::optional<CellRef> cell = word_.HitTest(*page, static_cast<std::int32_t>(x - GetScreenLeft()),
                                                    static_cast<std::int32_t>(y - GetScreenTop()));
  if (!cell) return nullptr;
  const LinkIndex link = word_.LinkOf(page->At(*cell));
  // Only a cell with a nonzero link index whose target text is non-empty takes the click.
  return link != 0 && !word_.Link(link).empty() ? this : nullptr;
}

// The link under the pointer follows it, unless the box is paused or the page still reveals.
void TKestMes::UpdateHover() {
  TWdPage* page = Shown();
  if (page == nullptr) return;
  TKestBase* base = GetBase();
  // -1, -1 stands for no pointer and clears the hover. This is also used while paused or
  // revealing.
  std::int32_t x = -1, y = -1;
  if (base != nullptr && !paused_ && !text_paused_ && !word_.IsRevealing(*page)) {
    // Pointer positions left of or above the box clamp to -1, the same value as no pointer.
    x = static_cast<std::int32_t>(std::clamp<std::int64_t>(base->PointerX() - GetScreenLeft(), -1, INT32_MAX));
    y = static_cast<std::int32_t>(std::clamp<std::int64_t>(base->PointerY() - GetScreenTop(), -1, INT32_MAX));
  }
  ApplySettings();
  // DirtyRects is emptied before and after, so only the hover's rectangles go to the base and
  // Update does not add them again.
  word_.DirtyRects.clear();
  word_.Hover(*page, x, y);
  AddDirty(word_.DirtyRects);
  word_.DirtyRects.clear();
}

void TKestMes::MouseMove() {
  UpdateHover();
  TKestControl::MouseMove();
}

void TKestMes::MouseOut(TKestControl* next) {
  if (TWdPage* page = Shown()) {
    ApplySettings();
    word_.DirtyRects.clear();
    // The hover is cleared before the base class learns the pointer left.
    word_.Hover(*page, -1, -1);
    AddDirty(word_.DirtyRects);
    word_.DirtyRects.clear();
  }
  TKestControl::MouseOut(next);
}

void TKestMes::LBtnDown() {
  UpdateHover();  // a click may come in the frame the pointer arrived
  const TWdPage* page = ShownPage();
  // The link takes the click only when a handler exists, a page is shown, a link is hovered and no
  // PR_ONLINK is already waiting. Otherwise the base class handles it.
  if (!EventHandler(PR_ONLINK).empty() && page != nullptr && page->reveal.hover && !HasWaitingEvent(PR_ONLINK)) {
    const LinkIndex link = word_.LinkOf(page->At(*page->reveal.hover));
    // The arguments are the hovered link's text, followed by the link's target split into lines.
    std::vector<std::string> args{word_.HoveredLinkText(*page)};
    for (std::string& line : SplitLines(word_.Link(link))) args.push_back(std::move(line));
    RaiseEvent(PR_ONLINK, std::move(args), Duplicates::Queue);
    if (TKestBase* base = GetBase()) base->left_click = false;  // the click is the link's
    return;
  }
  TKestControl::LBtnDown();
}

// ---- properties

std::optional<PropValue> TKestMes::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_TEXT: return ShownText();
    case PR_INDEX: return page_index_;
    case PR_COUNT: return PageCount();
    case PR_FONTNAME: return word_.DefaultFont;
    case PR_FONTHEIGHT: return word_.DefaultSize;
    case PR_FONTCOLOR: return word_.DefaultColor;
    case PR_FONTLINKCOLOR: return word_.LinkColor;
    case PR_FONTHOVERCOLOR: return word_.HoverColor;
    case PR_FONTBORDERCOLOR: return word_.BorderColor;
    case PR_FONTSHADOWCOLOR: return word_.ShadowColor;
    case PR_FONTBORDER: return word_.DefaultBorder;
    case PR_FONTSHADOW: return word_.DefaultShadow;
    case PR_LINESPACE: return word_.LineSpacing;
    // Any nonzero smoothing level reads as true.
    case PR_ANTIALIAS: return word_.SmoothLevel > 0;
    case PR_ALPHA: return alpha_;
    // Reads 0 while unset, though CharacterDelay then uses the services' delay.
    case PR_DELAY: return delay_.value_or(0);
    case PR_TEXTDELAY: return text_delay_;
    case PR_CARETX: return word_.CursorX;
    case PR_CARETY: return word_.CursorY;
    case PR_CARETHEIGHT: return word_.CursorHeight;
    case PR_SCROLLY: return scroll_y_;
    case PR_PAUSED: return paused_;
    case PR_TEXTPAUSED: return text_paused_;
    case PR_PLAYING: return Playing();
    case PR_CAPTURELINK: return capture_link_;
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestMes::WriteProperty(std::uint8_t id, const PropValue& value) {
  // A setting that changed asks the shown page to be rendered again.
  const auto set = [this](auto& field, auto v) {
    if (field == v) return;
    field = v;
    Changed(true);
  };
  switch (id) {
    case PR_TEXT:
      // Recording and sources are dropped before SetText, which also clears the history, so this
      // text is shown unrecorded.
      read_mode_ = ReadMode::None;
      mes_data_.Sources.clear();
      SetText(AsStr(value));
      return;
    case PR_INDEX: SelectPage(AsInt(value)); return;
    case PR_FONTNAME: {
      const std::string name = AsStr(value);
      if (name == word_.DefaultFont) return;
      word_.DefaultFont = name;
      // A font change always repaints, but renders the page again only when one is shown.
      Changed(Shown() != nullptr);
      return;
    }
    case PR_FONTHEIGHT: set(word_.DefaultSize, std::clamp(AsInt(value), 1, kMaxMarkupSize)); return;
    case PR_FONTCOLOR: set(word_.DefaultColor, AsInt(value)); return;
    case PR_FONTLINKCOLOR: set(word_.LinkColor, AsInt(value)); return;
    case PR_FONTHOVERCOLOR: set(word_.HoverColor, AsInt(value)); return;
    case PR_FONTBORDERCOLOR: set(word_.BorderColor, AsInt(value)); return;
    case PR_FONTSHADOWCOLOR: set(word_.ShadowColor, AsInt(value)); return;
    case PR_FONTBORDER: set(word_.DefaultBorder, std::clamp(AsInt(value), 0, kMaxMarkupBorder)); return;
    case PR_FONTSHADOW: set(word_.DefaultShadow, std::clamp(AsInt(value), 0, kMaxMarkupShadow)); return;
    case PR_LINESPACE: set(word_.LineSpacing, std::clamp(AsInt(value), 0, kMaxTextArea)); return;
    case PR_ANTIALIAS: set(word_.SmoothLevel, AsBool(value) ? kMaxGlyphLevel : 0); return;
    case PR_ALPHA:
      if (alpha_ != AsInt(value)) {
        alpha_ = AsInt(value);
        Invalidate();
      }
      return;
    // A negative delay becomes 0. The value is used only from the next parse on; pages already
    // built keep their delays.
    case PR_DELAY: delay_ = std::max(0, AsInt(value)); return;
    case PR_WIDTH:
      // The control's size is set first, then the word's layout width takes the clamped value.
      // Existing pages are rendered again but are not laid out again here.
      TKestControl::WriteProperty(id, value);
      set(word_.LayoutWidth, std::clamp(AsInt(value), 0, kMaxTextArea));
      return;
    case PR_HEIGHT:
      TKestControl::WriteProperty(id, value);
      set(word_.PageHeight, std::clamp(AsInt(value), 0, kMaxTextArea));
      return;
    // The value reaches the word as Speed at the next ApplySettings.
    case PR_TEXTDELAY: text_delay_ = AsInt(value); return;
    case PR_SCROLLY:
      scroll_y_ = AsInt(value);
      // The scroll also goes into the shown page's reveal state, so drawing uses it.
      if (TWdPage* page = Shown()) page->reveal.scroll = scroll_y_;
      Invalidate();
      PositionChanged();
      return;
    case PR_PAUSED:
      paused_ = AsBool(value);
      ApplyPause();
      return;
    case PR_TEXTPAUSED:
      text_paused_ = AsBool(value);
      ApplyPause();
      return;
    case PR_CAPTURELINK: capture_link_ = AsBool(value); return;
    // These properties are read-only; writes to them are ignored.
    case PR_CARETX: case PR_CARETY: case PR_CARETHEIGHT: case PR_COUNT: case PR_PLAYING: return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

}  // namespace kest
