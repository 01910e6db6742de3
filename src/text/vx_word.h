#pragma once
// One text area's words: the element list that its message markup becomes, the decorations the
// elements share, and the defaults the area gives to elements that name none. Laying the
// elements out into rows and pages and revealing them belong to the layout code, not here.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "render/dibx.h"
#include "render/geometry.h"
#include "text/decorate.h"
#include "text/elements.h"
#include "text/word_page.h"

namespace kest {

class ByteReader;
class ByteWriter;
class TFontPixelManager;

// The parse stopped at a tag it can not accept. what() is the player's own message (CP932);
// Offset() is where the tag starts in the joined source.
class MarkupError : public KestError {
 public:
  MarkupError(const std::string& message, std::uint32_t offset) : KestError(message), offset_(offset) {}
  std::uint32_t Offset() const { return offset_; }

 private:
  std::uint32_t offset_;
};

// Sizes of the text area are held to 0..kMaxTextArea pixels, and the surfaces a page is rendered
// into to kMaxPageSurfaceWidth x kMaxPageSurfaceHeight (rows beyond are not drawn).
inline constexpr std::int32_t kMaxTextArea = 8192;
inline constexpr std::int32_t kMaxPageSurfaceWidth = 4096;
inline constexpr std::int32_t kMaxPageSurfaceHeight = 8192;

// Markup caps: a size outside 1..256 and a border or shadow outside 0..16 are pulled to the
// nearest bound (a huge size or outline would cost memory and time per glyph).
inline constexpr std::int32_t kMinMarkupSize = 1;
inline constexpr std::int32_t kMaxMarkupSize = 256;
inline constexpr std::int32_t kMaxMarkupBorder = 16;
inline constexpr std::int32_t kMaxMarkupShadow = 16;
// A face name longer than a font name can be (31 bytes) and a ruby text longer than 256 bytes
// are cut at the last whole character that fits: every character carries its decoration's
// texts, so their length must not grow with the source.
inline constexpr std::size_t kMaxMarkupFaceName = 31;
inline constexpr std::size_t kMaxMarkupRuby = 256;

// How a character is drawn: its decoration resolved against the text area's defaults.
struct CharLook {
  std::int32_t size = 0;
  std::string face;
  std::uint8_t style = 0;  // with underline for link text
  std::int32_t color = 0;  // 0x00BBGGRR
  std::int32_t border_color = 0;
  std::int32_t shadow_color = 0;
  std::int32_t border = 0;
  std::int32_t shadow = 0;
  std::int32_t ruby_band = 0;  // height of the ruby text above the character
};

// What one reveal step did: whether the page finished revealing at this step, and the text of
// the elements it revealed (characters in CP932, "*" for each image).
struct RevealResult {
  bool finished_now = false;
  std::string text;
};

// Where each character of a ruby text starts, relative to the run of characters it stands over
// (`run_width` wide): character j of k is centred at (2j + 1) / 2k of the run, less half its
// size r (a quarter for a single-byte character, which is half as wide).
std::vector<std::int32_t> RubyLefts(std::int64_t run_width, std::span<const std::uint16_t> codes, std::int32_t r);

class TVxWord {
 public:
  TVxWord();
  TVxWord(const TVxWord&) = delete;
  TVxWord& operator=(const TVxWord&) = delete;

  // Frees the current elements and decorations, then reads the lines of markup into elements.
  // `text_delay` is the per-character wait of text outside WAIT tags (the title's
  // "@TextDelay" when the parse starts). A tag the markup can not accept raises MarkupError;
  // the elements read before it remain.
  void ParseMarkup(const std::vector<std::string>& lines, std::int32_t text_delay);
  // The same for a source whose lines are already joined by carriage returns.
  void ParseMarkupSource(std::string_view source, std::int32_t text_delay);

  // Frees every element and decoration; DecorationBase := 0.
  void Clear();

  const std::vector<TWdElement>& Elements() const { return elements_; }
  const TDecorateList& Decorations() const { return decorations_; }
  // For what builds elements outside the markup (stored glyph streams, copies from another
  // word, VAR expansion): the list and the pool, kept consistent by the caller (every character
  // holds one count of its decoration).
  std::vector<TWdElement>& MutableElements() { return elements_; }
  TDecorateList& MutableDecorations() { return decorations_; }
  // A new link number for the text (0 stays the empty text).
  LinkIndex AddLink(std::string text);
  const TDecorate& DecorationOf(const TWdChar& character) const { return decorations_[character.decoration]; }
  // The link text of a link number (the empty text for 0).
  const std::string& Link(LinkIndex index) const { return links_.at(index); }
  // Lays elements first..last out into new pages appended to `pages` (last past the end, or
  // negative: the last element). Every element of the range is measured first; images are looked
  // up through `Images` the first time.
  void Layout(std::vector<TWdPage>& pages, std::size_t first, std::int64_t last = -1);

  // Draws every glyph of the page into ColorSurface and CoverageSurface (sized to the page at
  // the screen's depth and cleared first), and notes each cell's drawn rectangle.
  void RenderPage(TWdPage& page);
  // Renders the part of the page inside `area` (page coordinates) again, after cells changed
  // colour.
  void RerenderArea(TWdPage& page, const Rect& area);
  // Draws the page onto Target at every cell's opacity: the rows that meet DrawRect, clipped to
  // the text area.
  void DrawPage(const TWdPage& page);
  // Adds the cell's drawn rectangle, on the target, to DirtyRects.
  void MarkDirty(const TWdPage& page, const TWdCell& cell);
  // A page rectangle on the target (shifted by the origin and, unpaged, the scroll).
  Rect TargetRect(const TWdPage& page, const Rect& on_page) const;
  // The size the page's surfaces take.
  Rect PageSurfaceSize(const TWdPage& page) const;
  CharLook LookOf(const TWdChar& character, bool hover) const;

  // One frame of the page's reveal, `frame_ms` after the last. Fills DirtyRects with what must
  // be drawn again and calls EventHandler with the events that fired.
  RevealResult RevealStep(TWdPage& page, std::int32_t frame_ms);
  // Whether the reveal still has something to do now (an unpaged text below the visible height
  // waits for the owner to scroll).
  bool IsRevealing(const TWdPage& page) const;
  // Back to the start: nothing shown, a frame's delay before the first element when fading.
  void ResetReveal(TWdPage& page) const;
  // Every element shown at once (a click that skips the reveal).
  void ShowAll(TWdPage& page);
  std::int32_t WaitOf(const TWdCell& cell) const;

  // The page's reveal as saves keep it. Loading onto a layout of another length takes the
  // stored opacities as far as they fit (the rest shown); a position outside the layout leaves
  // the page fully revealed. A stream cut short inside the fixed fields raises FormatError.
  void SaveRevealState(const TWdPage& page, ByteWriter& out) const;
  void LoadRevealState(TWdPage& page, ByteReader& in);

  // The cell under (x, y), relative to the origin: an element fully shown, or an image aligned
  // out of its row's text band.
  std::optional<CellRef> HitTest(const TWdPage& page, std::int32_t x, std::int32_t y) const;
  // Moves the hover to the link under (x, y) (negative: none), re-rendering both runs in their
  // new colours and marking them dirty. True when the hover changed.
  bool Hover(TWdPage& page, std::int32_t x, std::int32_t y);
  // The characters of the link run under the mouse, and the link's own text (its target).
  std::string HoveredLinkText(const TWdPage& page) const;
  LinkIndex LinkOf(const TWdCell& cell) const;
  // The first cell of the link run a cell belongs to; none when it has no link.
  std::optional<CellRef> LinkRunStart(const TWdPage& page, CellRef at) const;

  // VAR fields. Expand inserts each VAR's value after it (the saved VarValues when they hold
  // the expression, else Evaluate's result; nothing when there is none), Collapse removes what
  // was inserted. Both take element ranges (last negative: to the end).
  void Expand(std::size_t first, std::int64_t last = -1);
  void Collapse(std::size_t first, std::int64_t last = -1);
  // While a VAR's expression runs, the word's text can not be replaced (an expression that sets
  // its own box's text is ignored).
  bool IsExpanding() const { return expanding_depth_ > 0; }
  // The values shown, to save with the page: "expression=value" once per expression, a byte
  // 0x01 for each line break of the value.
  std::vector<std::string> PageText(std::size_t first = 0, std::int64_t last = -1) const;
  // Reveal units (see UnitsOf) before an element, and the element at which a number of units
  // has been passed (the element count when there is none).
  std::uint32_t UnitsBefore(std::size_t index) const;
  std::size_t ElementAtUnits(std::uint32_t units) const;
  // Appends a copy of each element of the other word's range (which may be this word), with
  // its decorations and links taken into this word.
  void AppendCopies(const TVxWord& other, std::size_t first, std::int64_t last = -1);
  // Removes elements [first, end) with their holds on decorations. A VAR whose value is cut
  // keeps count of the part right after it; what it produced beyond stands alone.
  void EraseElements(std::size_t first, std::size_t end);

  // The 1-based line of the source a byte offset lies on (lines end at carriage returns).
  std::size_t SourceLine(std::uint32_t offset) const;

  // Defaults of the text area, set by its owner.
  std::int32_t DefaultSize = 12;
  std::string DefaultFont;  // "ＭＳ ゴシック"
  std::int32_t DefaultColor = 0;
  std::int32_t LinkColor = 0xFF0000;   // blue
  std::int32_t HoverColor = 0x008000;  // green
  std::int32_t BorderColor = 0x808080;
  std::int32_t ShadowColor = 0;
  std::int32_t DefaultBorder = 0;
  std::int32_t DefaultShadow = 0;
  std::int32_t DecorationBase = 0;
  // The decorations of the glyph streams appended so far, in stream order: a stored decoration
  // index plus DecorationBase picks one. Kept as looks rather than pool holds, so that one no
  // element uses is not kept alive, while later streams can still name it. An owner appending
  // several streams sets DecorationBase to its size before each. Emptied by Clear().
  std::vector<TDecorate> StreamDecorations;

  // The text area, set by its owner. Sizes are pixels; LayoutWidth 0 lets rows run unwrapped
  // and then becomes the widest row.
  std::int32_t PageHeight = 0;
  std::int32_t LayoutWidth = 0;
  std::int32_t LineSpacing = 0;
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  // Rows that overflow PageHeight go to a new page; when false the text is one page the owner
  // scrolls.
  bool Paging = true;
  std::int32_t FadeTime = 1;  // milliseconds a revealed element takes to fade in
  std::int32_t SmoothLevel = 3;  // anti-aliasing level of the glyphs
  // 0..511 for images: below 255 blended, 255 opaque, 256..511 added at level value - 256.
  std::int32_t Alpha = 255;
  bool Hold = false;  // nothing more is revealed while set
  std::int32_t Speed = 0;  // reveal speed factor in 1/256
  bool EventsEnabled = false;
  Rect DrawRect;  // rows outside it are not drawn (target coordinates)
  // Where the next element will appear, relative to the origin, and its row's height: the
  // owner's click-wait cursor.
  std::int32_t CursorX = 0;
  std::int32_t CursorY = 0;
  std::int32_t CursorHeight = 0;
  // Saved VAR values to show instead of evaluating (after a load): lines "expression=value",
  // a byte 0x01 for each line break of the value.
  std::vector<std::string> VarValues;
  // Runs a VAR's expression (its text, or the compiled form old streams carry) and gives its
  // value as text; none when it fails or gives no result.
  std::function<std::optional<std::string>(const TWdOpeVar&)> Evaluate;
  // Each event value, when it fires.
  std::function<void(const std::string&)> EventHandler;

  // What the owner gives the word to draw with: the glyph cache, the screen's pixel depth (32,
  // or 15 without a screen), the pictures of IMG elements (none: every image is missing), and
  // the surface drawing goes to.
  TFontPixelManager* Glyphs = nullptr;
  int ScreenBits = 32;
  std::function<std::shared_ptr<WordImage>(const std::string& file_name)> Images;
  TCustomDIBX* Target = nullptr;

  // The current page's glyphs, rendered once: colours at the screen's depth, and coverage.
  TDIBX ColorSurface;
  TDIBX CoverageSurface{0, 0, 8};
  // Target rectangles that changed since the last reveal step.
  std::vector<Rect> DirtyRects;

 private:
  std::optional<std::string> ValueOf(const TWdOpeVar& var) const;
  void CollapseVar(std::size_t index);
  void RenderRow(TWdRow& row);
  void RenderRuby(TWdRow& row, std::size_t index, const CharLook& look);
  int ImageLevel(std::int32_t opacity) const;

  mutable int expanding_depth_ = 0;
  std::vector<std::uint32_t> line_starts_;
  TDecorateList decorations_;  // before the elements, which refer to it
  std::vector<std::string> links_;
  std::vector<TWdElement> elements_;
};

}  // namespace kest
