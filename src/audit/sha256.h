#pragma once
// SHA-256 through the system's cryptography library, which uses the processor's SHA
// instructions where it has them: a title of a gigabyte is hashed at the speed of its disk.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/byte_reader.h"

namespace kest::audit {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(ByteSpan bytes);
  Sha256Digest Finish();

 private:
  void* context_;
};

std::string HexOf(const Sha256Digest& digest);

// The digest of a whole file, read in large blocks; `progress` hears each block's size. Throws
// KestError naming the file when it cannot be read.
Sha256Digest Sha256OfFile(const std::string& path, const std::function<void(std::uint64_t)>& progress = {});

}  // namespace kest::audit
