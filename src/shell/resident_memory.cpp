/*
 * Reads the resident page count, the second field of /proc/self/statm, and turns it into KiB with
 * the system's page size.
 */
#include "shell/resident_memory.h"

#include <unistd.h>

#include <fstream>

namespace kest::shell {

std::optional<std::uint64_t> ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t total_pages = 0, resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return std::nullopt;
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return std::nullopt;
  // With 4096-byte pages, 300 resident pages give 1200.
  return resident_pages * static_cast<std::uint64_t>(page_size) / 1024;
}

}  // namespace kest::shell
