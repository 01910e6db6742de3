/*
 * Keeps a two-level most-recently-used cache of parsed text commands. Pages are matched by their
 * lower-cased name, and commands by number within the page just moved to the front. Each hit moves
 * to the front of its list, and the tails are trimmed to kMesCachePages pages and
 * kMesCacheCommands commands.
 */
#include "objects/message/mes_data.h"

#include <iterator>

#include "core/cp932.h"

namespace kest {

const TVxWord* TMesDataCacheList::Find(const std::string& page_file, std::int32_t command, const Loader& load) {
  const std::string key = cp932::LowerCase(page_file);
  auto page = std::find_if(pages_.begin(), pages_.end(), [&](const CachedPage& cached) { return cached.key == key; });
  if (page == pages_.end()) {
    // The page goes in before the loader runs, so it stays cached with no commands when the loader
    // returns nothing, and it can still push out an older page.
    pages_.push_front({key, {}});
    while (pages_.size() > kMesCachePages) pages_.pop_back();
  } else {
    pages_.splice(pages_.begin(), pages_, page);
  }
  auto& commands = pages_.front().commands;
  auto hit = std::find_if(commands.begin(), commands.end(), [&](const CachedCommand& cached) { return cached.command == command; });
  if (hit != commands.end()) {
    commands.splice(commands.begin(), commands, hit);
    return commands.front().word.get();
  }
  std::unique_ptr<TVxWord> word = load ? load(page_file, command) : nullptr;
  if (!word) return nullptr;
  commands.push_front({command, std::move(word)});
  while (commands.size() > kMesCacheCommands) commands.pop_back();
  return commands.front().word.get();
}

std::size_t TMesDataCacheList::CommandCount(std::size_t page) const {
  if (page >= pages_.size()) return 0;
  return std::next(pages_.begin(), static_cast<std::ptrdiff_t>(page))->commands.size();
}

}  // namespace kest
