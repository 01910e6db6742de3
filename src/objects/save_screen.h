#pragma once
// SaveScreen: a screen captured into a layered image (".zel"), in the title's base folder or as
// a memory file ("mem:" names, archive 0), so the title can show it again (a save slot's
// thumbnail). Afterwards the image cache and the file cache forget the name, so the next read
// sees the new picture.
//
// What the player writes stays inside the base folder and is written atomically. A file the
// title asks to be removed at the end (keep mode 1) is deleted then only while it still holds
// what the player wrote; keep mode 2 lists the file in "install.dat" for the uninstaller.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "params/function_host.h"

namespace kest {

class TKestBaseList;
class TVrFileManager;
class TZelkCollection;

// The files a run wrote and deletes when it ends (keep mode 1), each only while its size and
// time are still the ones the player left.
class TExitDeletions {
 public:
  TExitDeletions() = default;
  TExitDeletions(const TExitDeletions&) = delete;
  TExitDeletions& operator=(const TExitDeletions&) = delete;
  ~TExitDeletions() { DeleteAll(); }

  // Notes a file the player has just written; a name already listed (without regard to case)
  // takes the new size and time.
  void Add(const std::string& path);
  // Notes that the player wrote a listed file again (its new size and time); other paths are
  // left alone.
  void Rewritten(const std::string& path);
  void DeleteAll();
  std::size_t Count() const { return files_.size(); }

 private:
  struct Written {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
  };
  std::vector<Written> files_;
};

struct SaveScreenTargets {
  TKestBaseList& scene;
  TVrFileManager& files;
  TZelkCollection* images = nullptr;  // purged of the name; none: no cache
  TExitDeletions* deletions = nullptr;
};

// Largest capture: the layered image format's own limit on a picture's pixels.
bool SaveScreen(const SaveScreenRequest& request, const SaveScreenTargets& targets);

}  // namespace kest
