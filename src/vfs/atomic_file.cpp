#include "vfs/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/cp932.h"
#include "core/errors.h"

namespace kest {

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& path, const char* step, int error) {
  throw KestError(cp932::FromUtf8Lenient(path + ": cannot write (" + step + ": " + std::strerror(error) + ")"));
}

}  // namespace

bool WriteAllBytes(int fd, ByteSpan bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // a regular file that takes nothing will never take the rest
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// The temporaries of one file are named after it and the process writing them:
// "save.dat.tmp.<pid>.XXXXXX". A writer that was killed leaves its temporary behind; the next
// write of the same file removes those whose process is gone.
std::string TemporaryPrefix(const std::string& path) { return path + ".tmp."; }

void RemoveAbandonedTemporaries(const std::string& path) {
  const std::string prefix = TemporaryPrefix(path);
  const std::size_t slash = prefix.rfind('/');
  const std::string name_prefix = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  DIR* dir = ::opendir(FolderOf(path).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, name_prefix.size()) != name_prefix) continue;
    const std::string_view rest = name.substr(name_prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0) continue;
    long pid = 0;
    bool digits = true;
    for (const char c : rest.substr(0, dot)) {
      if (c < '0' || c > '9' || pid > 4194304) {
        digits = false;
        break;
      }
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0) continue;
    // A process that is gone cannot finish its write; one that lives (this one included) may.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

void WriteFileAtomically(const std::string& path, ByteSpan bytes) {
  RemoveAbandonedTemporaries(path);
  std::string temporary = TemporaryPrefix(path) + std::to_string(::getpid()) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail(path, "create", errno);
  auto abandon = [&](const char* step) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(path, step, error);
  };
  if (!WriteAllBytes(fd, bytes)) abandon("write");
  if (::fchmod(fd, 0644) != 0) abandon("chmod");
  if (::fsync(fd) != 0) abandon("flush");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, "close", error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, "rename", error);
  }
  // The rename itself is durable only once the folder is flushed too.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace kest
