/*
 * Saves and loads a TVxWord's settings record by running one field list, Fields, with either a
 * Writer that sends each field to a ByteWriter or a Reader that assigns each field from a
 * ByteReader. Because both directions walk the same list, the field order on disk cannot differ
 * between save and load. The version drops ShadowColor below 110 and both outline fields below
 * 111.
 */
#include "text/word_settings.h"

namespace kest {
namespace {

// One description of the record for both directions: `io` reads into or writes from each field
// in order, and the version gates sit here once.
template <typename Io>
void Fields(Io& io, std::int32_t version) {
  io.Int(io.word.OriginX);
  io.Int(io.word.OriginY);
  io.Int(io.word.DefaultSize);
  io.String(io.word.DefaultFont);
  io.Int(io.word.DefaultColor);
  io.Int(io.word.PageHeight);
  io.Int(io.word.LayoutWidth);
  io.Int(io.word.SmoothLevel);
  io.Int(io.word.LineSpacing);
  io.Flag(io.word.Paging);
  io.Int(io.word.LinkColor);
  io.Int(io.word.HoverColor);
  io.Int(io.word.FadeTime);
  io.Int(io.word.BorderColor);
  io.Int(io.word.Alpha);
  io.Flag(io.word.Hold);
  io.Int(io.word.CursorX);
  io.Int(io.word.CursorY);
  io.Int(io.word.Speed);
  io.Flag(io.word.EventsEnabled);
  if (version >= kWordShadowColorVersion) io.Int(io.word.ShadowColor);
  if (version >= kWordDefaultOutlineVersion) {
    io.Int(io.word.DefaultBorder);
    io.Int(io.word.DefaultShadow);
  }
}

// The word is held const here, so Fields only reads the fields through it, and each Int receives
// its value by copy.
struct Writer {
  const TVxWord& word;
  ByteWriter& out;
  void Int(std::int32_t value) { out.I32(value); }
  void String(const std::string& value) { out.LString(value); }
  void Flag(bool value) { out.Bool(value); }
};

// Each field is assigned in place as it is read, in the same order Writer emits them.
struct Reader {
  TVxWord& word;
  ByteReader& in;
  void Int(std::int32_t& value) { value = in.I32(); }
  void String(std::string& value) { value = in.LString(); }
  void Flag(bool& value) { value = in.Bool(); }
};

}  // namespace

void SaveWordSettings(const TVxWord& word, ByteWriter& out, std::int32_t version) {
  Writer writer{word, out};
  Fields(writer, version);
}

void LoadWordSettings(TVxWord& word, ByteReader& in, std::int32_t version) {
  Reader reader{word, in};
  Fields(reader, version);
}

}  // namespace kest
