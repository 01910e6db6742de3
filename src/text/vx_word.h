#pragma once
// One text area's words: the element list that its message markup becomes, the decorations the
// elements share, and the defaults the area gives to elements that name none. Laying the
// elements out into rows and pages and revealing them belong to the layout code, not here.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "render/geometry.h"
#include "text/decorate.h"
#include "text/elements.h"

namespace kest {

// The parse stopped at a tag it can not accept. what() is the player's own message (CP932);
// Offset() is where the tag starts in the joined source.
class MarkupError : public KestError {
 public:
  MarkupError(const std::string& message, std::uint32_t offset) : KestError(message), offset_(offset) {}
  std::uint32_t Offset() const { return offset_; }

 private:
  std::uint32_t offset_;
};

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
  // Each event value, when it fires.
  std::function<void(const std::string&)> EventHandler;

 private:
  std::vector<std::uint32_t> line_starts_;
  TDecorateList decorations_;  // before the elements, which refer to it
  std::vector<std::string> links_;
  std::vector<TWdElement> elements_;
};

}  // namespace kest
