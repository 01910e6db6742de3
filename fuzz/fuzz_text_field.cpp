// Bytes become edit operations on a text field (an edit or a memo, with a small cap): inserted
// CP932 and broken bytes, keys with Shift and Ctrl, caret placements and selections, pastes and
// compositions. After each operation the caret and the anchor sit on character starts, the text
// keeps to its cap, and the memo's lines equal a layout made from scratch.

#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "objects/text_field.h"

namespace {

class FuzzClipboard : public kest::TFieldClipboard {
 public:
  std::string Get() override { return text; }
  void Set(const std::string& cp932_text) override { text = cp932_text; }
  std::string text;
};

std::int32_t Measure(std::string_view ch) { return ch.size() == 2 ? 14 : 7; }

void Check(const kest::TTextField& field) {
  const std::string& text = field.Text();
  if (text.size() > field.Cap()) std::abort();
  std::vector<bool> starts(text.size() + 1, false);
  for (std::size_t at = 0; at < text.size(); at += field.CharLengthAt(at)) starts[at] = true;
  starts[text.size()] = true;
  if (!starts[field.Caret()] || !starts[field.Anchor()]) std::abort();
  if (field.CompositionCaret() > field.Composition().size()) std::abort();
  kest::TTextField fresh(field.Kind());
  fresh.SetText(text);
  fresh.SetLayout(field.WrapWidth(), Measure);
  const auto& a = field.Lines();
  const auto& b = fresh.Lines();
  if (a.size() != b.size()) std::abort();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].next != b[i].next) std::abort();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  const std::string seeds[] = {
      std::string("\x01\x00\x03" "a\x95\x5C", 6) + "\x02\x08\x00\x02\x25\x01",
      std::string("\x81\x03\x82\xA0\r\n\x02\x0D\x00\x04\x01\x02\x26\x02\x02\x56\x02", 17),
      std::string("\x80\x05\x02\x83\x5C\x95\x06\x02\x82\xA0\x03\x00\x02\x41\x02\x02\x58\x02", 18),
  };
  std::vector<kest::Bytes> bytes;
  for (const std::string& seed : seeds) bytes.emplace_back(seed.begin(), seed.end());
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: the kind (high bit) and the cap (the rest, 0 for the kind's own).
  const bool memo = (data[0] & 0x80) != 0;
  kest::TTextField field(memo ? kest::TextFieldKind::Memo : kest::TextFieldKind::Edit);
  if ((data[0] & 0x7F) != 0) field.SetCap(data[0] & 0x7F);
  field.SetLayout(memo ? 40 : 0, Measure);
  FuzzClipboard clipboard;
  std::size_t at = 1;
  const auto take = [&](std::size_t n) {
    const std::size_t length = std::min(n, size - at);
    std::string bytes(reinterpret_cast<const char*>(data) + at, length);
    at += length;
    return bytes;
  };
  while (at < size) {
    const std::uint8_t op = data[at++];
    const std::uint8_t arg = at < size ? data[at] : 0;
    switch (op % 8) {
      case 0: field.Insert(take(1 + (op >> 3) % 8)); break;
      case 1: field.SetReadOnly((op & 8) != 0); break;
      case 2:
        ++at;
        field.Key(arg, {(op & 8) != 0, (op & 16) != 0}, clipboard);
        break;
      case 3:
        ++at;
        field.PlaceCaret(arg, (op & 8) ? kest::Extend::Yes : kest::Extend::No);
        break;
      case 4: clipboard.text = take(1 + (op >> 3) % 16); break;
      case 5: field.Paste(clipboard); break;
      case 6: {
        std::string text = take(1 + (op >> 4) % 8);
        field.SetComposition((op & 8) ? std::string() : text, arg);
        break;
      }
      default: field.SetText(take((op >> 3) % 32)); break;
    }
    Check(field);
  }
  return 0;
}
