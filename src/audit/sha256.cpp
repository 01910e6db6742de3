/*
 * Wraps an OpenSSL EVP digest context for SHA-256. The constructor creates and initialises it, Add
 * feeds bytes, Finish writes the 32-byte digest and the destructor frees it. Sha256OfFile hashes a
 * file in 4 MiB blocks and reports each block to an optional callback.
 */
#include "audit/sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/cp932.h"
#include "core/errors.h"

namespace kest::audit {

// Throws if the context cannot be made or set up, so every Sha256 that exists holds a ready
// context.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr) != 1)
    throw KestError("SHA-256 is not available from the cryptography library");
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void Sha256::Add(ByteSpan bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size());
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &length);
  return digest;
}

// Each byte gives two lower-case digits, high half first: 0xA5 gives "a5".
std::string HexOf(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

Sha256Digest Sha256OfFile(const std::string& path, const std::function<void(std::uint64_t)>& progress) {
  const auto fail = [&](const std::string& why) {
    throw KestError(cp932::FromUtf8Lenient(path + ": " + why));
  };
  // errno is cleared so that strerror reports the failure of fopen alone.
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  Sha256 hash;
  std::vector<std::uint8_t> block(4u << 20);
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
    hash.Add({block.data(), got});
    if (progress && got) progress(got);
    // A short read ends the loop, at end of file or on error; ferror below tells the two apart.
    if (got < block.size()) break;
  }
  if (std::ferror(file.get())) fail("could not be read to its end");
  return hash.Finish();
}

}  // namespace kest::audit
