#pragma once
// Where a message box's text comes from: the text commands it was built from (sources stacked
// on one page, or one command's pages), or backlog items, and a small cache of the commands
// parsed lately. Text is never stored in a save; these references rebuild it.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/vx_word.h"

namespace kest {

struct MesSource {
  std::string page_file;
  std::int32_t command = 0;
  std::int32_t page_number = -1;  // the page stacked from; negative: the command's own pages
  std::int32_t width = 0;         // the box's size when the source was noted
  std::int32_t height = 0;
};

// One backlog item: a range of a text command's elements ("lines"), its height and the VAR
// values it showed.
struct MesHistoryItem {
  std::string page_file;
  std::int32_t command = 0;
  std::int32_t first_line = 0;
  std::int32_t last_line = -1;  // -1: to the end
  std::int32_t height = 0;
  std::string extra_text;
};

// The parsed text commands of the last pages used: at most kMesCachePages pages, each with at
// most kMesCacheCommands commands, the most recently used first. Page names ignore case.
inline constexpr std::size_t kMesCachePages = 4;
inline constexpr std::size_t kMesCacheCommands = 16;

class TMesDataCacheList {
 public:
  // Parses the text block of a command into a word (none when there is no such command).
  using Loader = std::function<std::unique_ptr<TVxWord>(const std::string& page_file, std::int32_t command)>;

  // The parsed command, from the cache or loaded; none when the loader has none.
  const TVxWord* Find(const std::string& page_file, std::int32_t command, const Loader& load);
  void Clear() { pages_.clear(); }
  std::size_t PageCount() const { return pages_.size(); }
  std::size_t CommandCount(std::size_t page) const;

 private:
  struct CachedCommand {
    std::int32_t command;
    std::unique_ptr<TVxWord> word;
  };
  struct CachedPage {
    std::string key;  // the name in lower case
    std::list<CachedCommand> commands;
  };
  std::list<CachedPage> pages_;
};

struct TKestNewMesData {
  std::vector<MesSource> Sources;
  std::vector<MesHistoryItem> History;
  TMesDataCacheList PageCache;

  std::int32_t HistoryTotal() const {
    std::int64_t total = 0;
    for (const MesHistoryItem& item : History) total += item.height;
    return static_cast<std::int32_t>(total);
  }
};

}  // namespace kest
