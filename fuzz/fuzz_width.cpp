// The three width conversions over arbitrary bytes: none may read past the end, and what
// HanToZen and EucToSjis make is whole Shift-JIS (no lead byte left without its second byte).

#include <cstdlib>
#include <string>

#include "core/cp932.h"
#include "fuzz_target.h"
#include "params/width/width_conversion.h"

namespace {

void RequireWholeCharacters(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += kest::cp932::CharLength(text, i))
    if (kest::cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 >= text.size()) std::abort();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  const std::string seeds[] = {
      "AB1 ~\\\"'`", "\xB6\xDE\xB7\xCA\xDF\xB3\xDE", "\x82\x60\x83\x4B\x88\x9F\x81\x67",
      "\xB0\xA1\x8E\xB1\x8F\xB0\xA1\x81\xA0\xFF\x80", "\x82", "\xB0",
  };
  std::vector<kest::Bytes> bytes;
  for (const std::string& seed : seeds) bytes.emplace_back(seed.begin(), seed.end());
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so a read past the end is one past the allocation.
  const std::string text(reinterpret_cast<const char*>(data), size);
  RequireWholeCharacters(kest::HanToZen(text));
  RequireWholeCharacters(kest::EucToSjis(text));
  const std::string half = kest::ZenToHan(text);
  if (half.size() > text.size()) std::abort();
  return 0;
}
