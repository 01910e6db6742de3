/*
 * Parses message markup into a word's element list. ParseMarkupSource clears the word, records
 * where each CR-ended source line starts, and feeds the tokenizer a MarkupParser. The parser keeps
 * running style, font, alignment, wait and link state in stacks. It emits characters, breaks,
 * alignment and indent marks, events, VAR fields and images. Characters share pooled decorations:
 * a look is acquired once after a look-changing tag, and its count is raised for each further
 * character.
 */
#include "text/vx_word.h"

#include <algorithm>
#include <cstring>

#include "core/cp932.h"
#include "text/messages.h"
#include "text/tag.h"
#include "text/tag_val_list.h"
#include "text/tokenizer.h"

namespace kest {
namespace {

// HREF and EVENT values: backslash-quote, backslash-backslash and backslash-n (a carriage
// return and a line feed) resolved, stepping over double-byte characters whose trail byte is
// 0x5C.
std::string ResolveEscapes(std::string_view value) {
  std::string resolved;
  resolved.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t length = cp932::CharLength(value, at);
    // Only a single-byte backslash starts an escape. A backslash at the end, or before any other
    // byte, is copied as written.
    if (length == 1 && value[at] == '\\' && at + 1 < value.size()) {
      const char next = value[at + 1];
      if (next == '"' || next == '\\') {
        resolved.push_back(next);
        at += 2;
        continue;
      }
      if (next == 'n') {
        resolved += "\r\n";
        at += 2;
        continue;
      }
    }
    resolved.append(value.substr(at, length));
    at += length;
  }
  return resolved;
}

// The longest prefix of whole characters that fits `limit` bytes.
std::string CutToCharacters(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = at + cp932::CharLength(text, at);
    // Stops before a character that would straddle the limit. With limit 3 and a single byte
    // followed by two double-byte characters, 3 bytes remain.
    if (next > limit) break;
    at = next;
  }
  text.resize(at);
  return text;
}

std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) { return std::clamp(value, low, high); }

// BORDER and SHADOW: present, the value (1 when unreadable or empty, a negative one 0, capped);
// absent, the current value.
std::int32_t Thickness(const TTag& tag, std::string_view name, std::int32_t current, std::int32_t cap) {
  if (!tag.Has(name)) return current;
  // With cap 16, BORDER=40 gives 16 and BORDER=-3 gives 0.
  return Clamp(tag.IntValue(name).value_or(1), 0, cap);
}

// Tags that change how the characters after them look.
bool ChangesLook(TagKind kind) {
  switch (kind) {
    case TagKind::B: case TagKind::EndB: case TagKind::I: case TagKind::EndI: case TagKind::U:
    case TagKind::EndU: case TagKind::S: case TagKind::EndS: case TagKind::Font: case TagKind::EndFont:
    case TagKind::NoBr: case TagKind::EndNoBr: case TagKind::Ruby: case TagKind::EndRuby:
      return true;
    default:
      return false;
  }
}

// Gets tokens in source order from Tokenize. It appends to the word's element list, decoration
// pool and link list, while its style stacks last for one parse only.
class MarkupParser : public TokenSink {
 public:
  MarkupParser(std::vector<TWdElement>& elements, TDecorateList& decorations, std::vector<std::string>& links,
               std::int32_t text_delay)
      : elements_(elements), decorations_(decorations), links_(links), state_(text_delay) {}

  void Token(const MarkupToken& token) override {
    if (token.kind == TokenKind::Text) {
      Characters(token);
      return;
    }
    // A token the tag parser classifies as Text becomes characters, just as a text run does.
    tag_.Parse(token.text, token.kind);
    const std::uint32_t offset = token.Offset();
    if (tag_.Kind() == TagKind::Text) {
      Characters(token);
      return;
    }
    // Marking the cached look stale makes the next run acquire a new decoration; other tags leave
    // it reused.
    if (ChangesLook(tag_.Kind())) look_valid_ = false;
    switch (tag_.Kind()) {
      case TagKind::A:
        if (!tag_.Has("HREF")) throw MarkupError(Message(TextMessage::LinkWithoutHref), offset);
        links_.push_back(ResolveEscapes(tag_.Value("HREF")));
        // Entry 0 of links_ is the empty text, so the first A of a parse gets 1. A second A
        // replaces the link, and one </A> returns to 0.
        state_.link = static_cast<LinkIndex>(links_.size() - 1);
        break;
      case TagKind::EndA: state_.link = 0; break;
      case TagKind::B: state_.style |= kStyleBold; break;
      case TagKind::EndB: state_.style &= static_cast<std::uint8_t>(~kStyleBold); break;
      case TagKind::I: state_.style |= kStyleItalic; break;
      case TagKind::EndI: state_.style &= static_cast<std::uint8_t>(~kStyleItalic); break;
      case TagKind::U: state_.style |= kStyleUnderline; break;
      case TagKind::EndU: state_.style &= static_cast<std::uint8_t>(~kStyleUnderline); break;
      case TagKind::S: state_.style |= kStyleStrikeOut; break;
      case TagKind::EndS: state_.style &= static_cast<std::uint8_t>(~kStyleStrikeOut); break;
      case TagKind::Font: Font(); break;
      case TagKind::EndFont: EndFont(); break;
      case TagKind::NoBr: state_.no_break = 1; break;
      case TagKind::EndNoBr: state_.no_break = 0; break;
      case TagKind::Ruby: state_.ruby = CutToCharacters(tag_.Value("VALUE"), kMaxMarkupRuby); break;
      case TagKind::EndRuby: state_.ruby.clear(); break;
      case TagKind::Div: {
        const std::int32_t code = AlignmentCode(tag_.Value("ALIGN"));
        // ALIGN codes outside left..center fall back to left. Each mark carries the alignment now
        // on top, so </DIV> emits the one it returns to.
        state_.alignment.Push(code >= kAlignLeft && code <= kAlignCenter ? static_cast<std::uint8_t>(code) : kAlignLeft);
        elements_.emplace_back(TWdOpeAlign{offset, state_.alignment.Top()});
        break;
      }
      case TagKind::EndDiv:
        state_.alignment.Pop();
        elements_.emplace_back(TWdOpeAlign{offset, state_.alignment.Top()});
        break;
      case TagKind::Indent: elements_.emplace_back(TWdOpeIndent{offset}); break;
      case TagKind::Undent: elements_.emplace_back(TWdOpeUndent{offset}); break;
      case TagKind::Br: elements_.emplace_back(TWdOpeReturn{offset, tag_.Has("CLEAR")}); break;
      case TagKind::Clear: elements_.emplace_back(TWdOpeReturn{offset, true}); break;
      case TagKind::Event:
        // An END attribute makes the event an end event, as one read from a stored glyph stream
        // is: the flag is set and the value is kept as written.
        elements_.emplace_back(std::make_unique<TWdOpeEvent>(
            TWdOpeEvent{offset, ResolveEscapes(tag_.Value("VALUE")), tag_.Has("END")}));
        break;
      // A WAIT without a readable VALUE pushes the current wait again, so its </WAIT> still pops
      // one level.
      case TagKind::Wait: state_.wait.Push(tag_.IntValue("VALUE").value_or(state_.wait.Top())); break;
      case TagKind::EndWait: state_.wait.Pop(); break;
      case TagKind::Var:
        // A VAR without NAME, or an IMG without SRC, adds nothing.
        if (tag_.Has("NAME"))
          elements_.emplace_back(std::make_unique<TWdOpeVar>(
              TWdOpeVar{offset, tag_.Value("NAME"), decorations_.Acquire(state_.CurrentLook()), state_.link,
                        state_.wait.Top()}));
        break;
      case TagKind::Img:
        if (tag_.Has("SRC")) {
          const std::int32_t code = AlignmentCode(tag_.Value("ALIGN"));
          // An IMG's ALIGN codes outside center..bottom fall back to bottom.
          const auto alignment = code >= kAlignCenter && code <= kAlignBottom ? static_cast<std::uint8_t>(code) : kAlignBottom;
          elements_.emplace_back(std::make_unique<TWdImg>(
              TWdImg{offset, tag_.Value("SRC"), alignment, state_.link, state_.wait.Top()}));
        }
        break;
      default:
        break;  // tags the markup does not know, comments and blocks change nothing
    }
  }

 private:
  // Pushes one level on all seven stacks, and an attribute the tag lacks repeats the value below.
  // This lets EndFont pop every stack together.
  void Font() {
    const std::optional<std::int32_t> size = tag_.IntValue("SIZE");
    // SIZE=0 gives 1, SIZE=999 gives 256, and no readable SIZE keeps the current size.
    state_.size.Push(size ? Clamp(*size, kMinMarkupSize, kMaxMarkupSize) : state_.size.Top());
    state_.color.Push(tag_.ColorValue("COLOR", state_.color.Top()));
    state_.border_color.Push(tag_.ColorValue("BCOLOR", state_.border_color.Top()));
    state_.shadow_color.Push(tag_.ColorValue("SCOLOR", state_.shadow_color.Top()));
    state_.font_name.Push(CutToCharacters(tag_.Value("NAME", state_.font_name.Top()), kMaxMarkupFaceName));
    state_.border.Push(Thickness(tag_, "BORDER", state_.border.Top(), kMaxMarkupBorder));
    state_.shadow.Push(Thickness(tag_, "SHADOW", state_.shadow.Top(), kMaxMarkupShadow));
  }

  void EndFont() {
    state_.size.Pop();
    state_.color.Pop();
    state_.border_color.Pop();
    state_.shadow_color.Pop();
    state_.font_name.Pop();
    state_.border.Pop();
    state_.shadow.Pop();
  }

  // Every character of a text run becomes a TWdChar with the current look; a lead byte with its
  // trail byte is one character.
  void Characters(const MarkupToken& token) {
    const std::string& text = token.text;
    // The look is looked up once after a tag changed it; the characters after share it.
    std::int32_t shared_uses = 0;
    // A fresh acquisition already holds one count, so starting at -1 makes AddRef add n - 1 for n
    // characters. With a reused look, each character adds one.
    if (!look_valid_) {
      look_ = decorations_.Acquire(state_.CurrentLook());
      look_valid_ = true;
      shared_uses = -1;
    }
    TWdChar character{0, look_, state_.link, state_.wait.Top(), 0};
    // Room for the run at once (at most one element per byte), growing geometrically, so a huge
    // run moves the list once instead of at every doubling.
    const std::size_t needed = elements_.size() + text.size();
    if (needed > elements_.capacity()) elements_.reserve(std::max(needed, 2 * elements_.capacity()));
    for (std::size_t at = 0; at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      character.source_offset = token.offsets[at];
      // A lead byte ending the run has no trail byte and is stored as a single-byte code.
      if (at + 1 < text.size() && cp932::IsLeadByte(lead)) {
        character.code = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[at + 1]));
        at += 2;
      } else {
        character.code = lead;
        at += 1;
      }
      elements_.emplace_back(character);
      ++shared_uses;
    }
    if (shared_uses > 0) decorations_.AddRef(look_, shared_uses);
  }

  std::vector<TWdElement>& elements_;
  TDecorateList& decorations_;
  std::vector<std::string>& links_;
  TTagValList state_;
  TTag tag_;
  // Valid only while look_valid_ is true. Starting invalid makes the first run acquire a look.
  TDecorateList::Index look_ = 0;
  bool look_valid_ = false;
};

}  // namespace

// links_ starts with the empty text at index 0, which is what link number 0 means.
TVxWord::TVxWord() : DefaultFont(Message(TextMessage::DefaultFontName)), links_{std::string()} {}

void TVxWord::Clear() {
  if (IsExpanding()) return;
  elements_.clear();
  decorations_.Clear();
  // One entry, the empty text, is kept so that link number 0 stays valid.
  links_.assign(1, std::string());
  line_starts_.clear();
  DecorationBase = 0;
  StreamDecorations.clear();
  VarValues.clear();
}

LinkIndex TVxWord::AddLink(std::string text) {
  links_.push_back(std::move(text));
  return static_cast<LinkIndex>(links_.size() - 1);
}

void TVxWord::ParseMarkup(const std::vector<std::string>& lines, std::int32_t text_delay) {
  // Token offsets, MarkupError offsets and line_starts_ all count over this joined text.
  ParseMarkupSource(JoinMarkupLines(lines), text_delay);
}

void TVxWord::ParseMarkupSource(std::string_view source, std::int32_t text_delay) {
  if (IsExpanding()) return;
  Clear();
  // Filled before tokenizing, so SourceLine can place an offset even when the parse throws.
  line_starts_.push_back(0);
  if (!source.empty())
    for (const char* at = source.data(), *end = at + source.size();
       (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
    line_starts_.push_back(static_cast<std::uint32_t>(at - source.data() + 1));
  MarkupParser parser(elements_, decorations_, links_, text_delay);
  Tokenize(source, parser);
}

std::size_t TVxWord::SourceLine(std::uint32_t offset) const {
  if (line_starts_.empty()) return 1;
  return static_cast<std::size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) - line_starts_.begin());
}

}  // namespace kest
