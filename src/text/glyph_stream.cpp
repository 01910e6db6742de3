#include "text/glyph_stream.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/cp932.h"
#include "core/errors.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"

namespace kest {
namespace {

constexpr char kHeaderTag[] = "VxWord";
constexpr std::size_t kHeaderTagSize = sizeof(kHeaderTag) - 1;
constexpr char kEndEventMark = '\x01';

// The fewest bytes a decoration record takes: four int32, two bytes, the border, two empty
// strings, and from version 100 the shadow and its colour.
std::size_t MinDecorationSize(std::int32_t version) {
  const std::size_t border = version >= kGlyphBorderWordVersion ? 4 : 1;
  const std::size_t shadow = version >= kGlyphShadowVersion ? 8 : 0;
  return 16 + 2 + border + 8 + shadow;
}

// The longest prefix of whole characters that fits `limit` bytes.
std::string WholeCharacters(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t at = 0;
  while (at < text.size() && at + cp932::CharLength(text, at) <= limit) at += cp932::CharLength(text, at);
  text.resize(at);
  return text;
}

// A stored look held to the caps the markup keeps, so that no stream asks for a glyph of
// unbounded cost (or overflows a cell's width): a size other than 0 (the default) within
// 1..256, a border or shadow other than -1 (the default) within 0..16, the face name and the
// ruby text cut at whole characters.
void Cap(TDecorate& look) {
  if (look.size != 0) look.size = std::clamp(look.size, kMinMarkupSize, kMaxMarkupSize);
  if (look.border != -1) look.border = std::clamp(look.border, 0, kMaxMarkupBorder);
  if (look.shadow != -1) look.shadow = std::clamp(look.shadow, 0, kMaxMarkupShadow);
  look.face_name = WholeCharacters(std::move(look.face_name), kMaxMarkupFaceName);
  look.ruby = WholeCharacters(std::move(look.ruby), kMaxMarkupRuby);
}

// Alignment codes outside those the elements know take the markup's fallbacks.
std::uint8_t RowAlignment(std::uint8_t code) { return code >= kAlignLeft && code <= kAlignCenter ? code : kAlignLeft; }
std::uint8_t ImageAlignment(std::uint8_t code) {
  return code >= kAlignCenter && code <= kAlignBottom ? code : kAlignBottom;
}

// Room for `more` items, growing geometrically: an owner appending many streams to one word
// must not move the whole list at every stream.
template <typename T>
void Reserve(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

class GlyphStreamReader {
 public:
  GlyphStreamReader(TVxWord& word, ByteReader& in, std::string_view stream_name)
      : word_(word),
        outer_(in),
        name_(stream_name.empty() ? in.Source() : std::string(stream_name)),
        in_(WholeData(in), name_) {
    in_.Seek(in.Position());
  }

  void Read() {
    ReadHeader();
    ReadDecorations();
    const std::size_t count = in_.Count(in_.I32(), 1, "glyph elements");
    Reserve(word_.MutableElements(), count);
    for (std::size_t i = 0; i < count; ++i) ReadElement();
    outer_.Seek(in_.Position());
  }

 private:
  // The bytes of `in` from its first one: errors of the reader of the stream then carry the
  // stream's name and the offsets of `in`.
  static ByteSpan WholeData(ByteReader& in) {
    const std::size_t position = in.Position();
    in.Seek(0);
    const ByteSpan data = in.Take(in.Size());
    in.Seek(position);
    return data;
  }

  [[noreturn]] void FailAt(std::size_t offset, const std::string& what) const {
    throw FormatError(name_, offset, what);
  }

  void ReadHeader() {
    const std::size_t start = in_.Position();
    if (in_.Remaining() < kGlyphHeaderSize) return;
    const std::string head = in_.Chars(kGlyphHeaderSize);
    if (head.compare(0, kHeaderTagSize, kHeaderTag) != 0) {
      in_.Seek(start);  // no header: the stream starts with its decorations, version 0
      return;
    }
    std::int32_t version = 0;
    for (std::size_t i = kHeaderTagSize; i < kGlyphHeaderSize; ++i) {
      if (head[i] < '0' || head[i] > '9') FailAt(start + i, "the glyph stream's version is not three digits");
      version = version * 10 + (head[i] - '0');
    }
    version_ = version;
  }

  void ReadDecorations() {
    const std::size_t count = in_.Count(in_.I32(), MinDecorationSize(version_), "glyph decorations");
    Reserve(word_.StreamDecorations, count);
    for (std::size_t i = 0; i < count; ++i) {
      TDecorate look;
      in_.I32();  // the stored reference count: the elements read below take their own
      look.color = in_.I32();
      look.border_color = in_.I32();
      look.size = in_.I32();
      look.style = in_.U8();
      look.no_break = in_.U8();
      if (version_ >= kGlyphBorderWordVersion) {
        look.border = in_.I32();
      } else {
        look.border = in_.U8() != 0 ? 1 : 0;
      }
      look.face_name = in_.LString();
      look.ruby = in_.LString();
      if (version_ >= kGlyphShadowVersion) {
        look.shadow = in_.I32();
        look.shadow_color = in_.I32();
      }
      Cap(look);
      word_.StreamDecorations.push_back(std::move(look));
    }
  }

  // A stored decoration index, checked; the slot of StreamDecorations it names.
  std::size_t DecorationIndex() {
    const std::size_t at = in_.Position();
    const std::int64_t stored = in_.I32();
    const std::int64_t index = stored + word_.DecorationBase;
    if (index < 0 || index >= static_cast<std::int64_t>(word_.StreamDecorations.size()))
      FailAt(at, "decoration index " + std::to_string(stored) + " (base " + std::to_string(word_.DecorationBase) +
                     ") names none of the " + std::to_string(word_.StreamDecorations.size()) + " decorations");
    return static_cast<std::size_t>(index);
  }

  // One count of the look at `slot` for a new element. A look is found in the pool once per
  // stream; its other users raise its count.
  TDecorateList::Index Hold(std::size_t slot) {
    TDecorateList& pool = word_.MutableDecorations();
    const auto found = held_.find(slot);
    if (found != held_.end()) {
      pool.AddRef(found->second);
      return found->second;
    }
    const TDecorateList::Index index = pool.Acquire(word_.StreamDecorations[slot]);
    held_.emplace(slot, index);
    return index;
  }

  // The link number of a link text read with an element. Linked elements in a row with the
  // same text share one number; elements without a link field leave the run alone.
  LinkIndex Link(std::string text) {
    if (text.empty()) {
      last_link_.reset();
      return 0;
    }
    if (!last_link_ || last_link_text_ != text) {
      last_link_ = word_.AddLink(text);
      last_link_text_ = std::move(text);
    }
    return *last_link_;
  }

  void ReadElement() {
    const std::size_t at = in_.Position();
    const auto offset = static_cast<std::uint32_t>(at);
    const std::uint8_t kind = in_.U8();
    std::vector<TWdElement>& elements = word_.MutableElements();
    // Each case reads every field first and takes links and decorations last, so an error in
    // the middle of an element adds nothing to the word.
    switch (static_cast<WdKind>(kind)) {
      case WdKind::Char: {
        std::string link = in_.LString();
        const std::int32_t wait = in_.I32();
        const std::uint16_t code = in_.U16();
        const std::size_t slot = DecorationIndex();
        elements.emplace_back(TWdChar{offset, Hold(slot), Link(std::move(link)), wait, code});
        break;
      }
      case WdKind::Align: elements.emplace_back(TWdOpeAlign{offset, RowAlignment(in_.U8())}); break;
      case WdKind::Return: elements.emplace_back(TWdOpeReturn{offset, in_.U8() != 0}); break;
      case WdKind::Indent: elements.emplace_back(TWdOpeIndent{offset}); break;
      case WdKind::Undent: elements.emplace_back(TWdOpeUndent{offset}); break;
      case WdKind::Event: {
        auto event = std::make_unique<TWdOpeEvent>();
        event->source_offset = offset;
        event->value = in_.LString();
        if (!event->value.empty() && event->value.front() == kEndEventMark) {
          event->value.erase(0, 1);
          event->end_event = true;
        }
        elements.emplace_back(std::move(event));
        break;
      }
      case WdKind::Var: ReadVar(offset); break;
      case WdKind::Img: {
        auto image = std::make_unique<TWdImg>();
        image->source_offset = offset;
        std::string link = in_.LString();
        image->wait = in_.I32();
        image->file_name = in_.LString();
        image->vertical_alignment = ImageAlignment(in_.U8());
        image->link = Link(std::move(link));
        elements.emplace_back(std::move(image));
        break;
      }
      default:
        // The kinds carry no length, so an unknown one can not be stepped over.
        FailAt(at, "unknown glyph element kind " + std::to_string(kind));
    }
  }

  void ReadVar(std::uint32_t offset) {
    auto var = std::make_unique<TWdOpeVar>();
    var->source_offset = offset;
    const std::size_t slot = DecorationIndex();
    std::string link;
    if (version_ >= kGlyphVarWaitVersion) {
      var->wait = in_.I32();
      link = in_.LString();
    }
    if (version_ >= kGlyphVarTextVersion) {
      var->expression = in_.LString();
    } else {
      var->compiled = std::make_shared<TKestParser>();
      var->compiled->LoadFromStream(in_);
    }
    var->link = Link(std::move(link));
    var->decoration = Hold(slot);
    word_.MutableElements().emplace_back(std::move(var));
  }

  TVxWord& word_;
  ByteReader& outer_;
  std::string name_;
  ByteReader in_;
  std::int32_t version_ = 0;
  std::unordered_map<std::size_t, TDecorateList::Index> held_;
  std::optional<LinkIndex> last_link_;
  std::string last_link_text_;
};

// ---- writing

class GlyphStreamWriter {
 public:
  GlyphStreamWriter(const TVxWord& word, ByteWriter& out, std::int32_t version)
      : word_(word), out_(out), version_(version) {}

  void Write() {
    // The version as three digits: 7 is "007".
    if (version_ > 0) out_.Raw(kHeaderTag + std::to_string(1000 + version_).substr(1));
    std::int32_t written = 0;
    for (const TWdElement& element : word_.Elements()) {
      if (!Stored(element)) continue;
      ++written;
      if (const auto* character = std::get_if<TWdChar>(&element)) Use(character->decoration);
      if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) Use((*var)->decoration);
    }
    out_.I32(static_cast<std::int32_t>(order_.size()));
    for (std::size_t i = 0; i < order_.size(); ++i) WriteDecoration(word_.Decorations()[order_[i]], uses_[i]);
    out_.I32(written);
    for (const TWdElement& element : word_.Elements())
      if (Stored(element)) WriteElement(element);
  }

 private:
  // What a VAR produced is made again when it is expanded.
  static bool Stored(const TWdElement& element) {
    if (const auto* character = std::get_if<TWdChar>(&element)) return !character->produced;
    if (const auto* line_break = std::get_if<TWdOpeReturn>(&element)) return !line_break->produced;
    return true;
  }

  void Use(TDecorateList::Index decoration) {
    const auto [found, added] = stream_index_.emplace(decoration, static_cast<std::int32_t>(order_.size()));
    if (added) {
      order_.push_back(decoration);
      uses_.push_back(0);
    }
    ++uses_[static_cast<std::size_t>(found->second)];
  }

  void WriteDecoration(const TDecorate& look, std::int32_t uses) {
    out_.I32(uses);
    out_.I32(look.color);
    out_.I32(look.border_color);
    out_.I32(look.size);
    out_.U8(look.style);
    out_.U8(look.no_break);
    if (version_ >= kGlyphBorderWordVersion) {
      out_.I32(look.border);
    } else {
      out_.U8(look.border > 0 ? 1 : 0);
    }
    out_.LString(look.face_name);
    out_.LString(look.ruby);
    if (version_ >= kGlyphShadowVersion) {
      out_.I32(look.shadow);
      out_.I32(look.shadow_color);
    }
  }

  void WriteElement(const TWdElement& element) {
    out_.U8(static_cast<std::uint8_t>(KindOf(element)));
    if (const auto* character = std::get_if<TWdChar>(&element)) {
      out_.LString(word_.Link(character->link));
      out_.I32(character->wait);
      out_.U16(character->code);
      out_.I32(stream_index_.at(character->decoration));
    } else if (const auto* align = std::get_if<TWdOpeAlign>(&element)) {
      out_.U8(align->alignment);
    } else if (const auto* line_break = std::get_if<TWdOpeReturn>(&element)) {
      out_.U8(line_break->page_break ? 1 : 0);
    } else if (const auto* event = std::get_if<std::unique_ptr<TWdOpeEvent>>(&element)) {
      out_.LString((*event)->end_event ? kEndEventMark + (*event)->value : (*event)->value);
    } else if (const auto* var = std::get_if<std::unique_ptr<TWdOpeVar>>(&element)) {
      WriteVar(**var);
    } else if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element)) {
      out_.LString(word_.Link((*image)->link));
      out_.I32((*image)->wait);
      out_.LString((*image)->file_name);
      out_.U8((*image)->vertical_alignment);
    }
  }

  void WriteVar(const TWdOpeVar& var) {
    out_.I32(stream_index_.at(var.decoration));
    if (version_ >= kGlyphVarWaitVersion) {
      out_.I32(var.wait);
      out_.LString(word_.Link(var.link));
    }
    if (version_ >= kGlyphVarTextVersion) {
      if (var.expression.empty() && var.compiled)
        throw std::invalid_argument("a VAR known only by its compiled record can not be written at version " +
                                    std::to_string(version_));
      out_.LString(var.expression);
      return;
    }
    if (!var.expression.empty()) {
      try {
        out_.Raw(CompileExpressionRecord(var.expression));
      } catch (const KestError&) {
        out_.I32(0);  // no operations, so no value: what a VAR that does not compile shows
      }
    } else if (var.compiled) {
      var.compiled->SaveToStream(out_);
    } else {
      out_.I32(0);
    }
  }

  const TVxWord& word_;
  ByteWriter& out_;
  std::int32_t version_;
  std::unordered_map<TDecorateList::Index, std::int32_t> stream_index_;
  std::vector<TDecorateList::Index> order_;
  std::vector<std::int32_t> uses_;
};

}  // namespace

void LoadGlyphStream(TVxWord& word, ByteReader& in, std::string_view stream_name) {
  GlyphStreamReader(word, in, stream_name).Read();
}

void SaveGlyphStream(const TVxWord& word, ByteWriter& out, std::int32_t version) {
  if (version < 0 || version > 999)
    throw std::invalid_argument("glyph stream version " + std::to_string(version) + " is not 0..999");
  GlyphStreamWriter(word, out, version).Write();
}

}  // namespace kest
