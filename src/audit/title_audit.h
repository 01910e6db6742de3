#pragma once
// The preservation audit (`kestplayer --audit GAME`): everything a title is made of, checked the
// way the player would use it, so that a collector knows whether a copy is whole and plays here.
//
//   - every archive in the game folder: size, SHA-256, version, entries, each entry's CRC;
//   - the title's fingerprint: SHA-256 over its entries' names (sorted, ASCII case folded) and
//     CRC-32s, the same however the release was packed;
//   - the project file and every page: whether they load, their versions, their commands;
//   - the command types, built-in functions and system variables the pages use, and any this
//     player does not support;
//   - every file a page names as a constant (pictures, motions, sounds, movies, pages, text):
//     where it is found, or on which disk it is expected;
//   - every media file found: its format, and whether the player's own decoder opens it;
//   - every font face the pages name, and the free face drawn for it.
//
// The audit only reads. Damaged archives, pages and media are reported with the reason and the
// audit goes on.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kest {
class ProgressLine;
}

namespace kest::audit {

struct ArchiveAudit {
  std::string file;  // UTF-8, as found in the game folder
  std::uint64_t size = 0;
  std::string sha256;
  std::int32_t version = 0;
  std::size_t entries = 0;
  std::vector<std::string> faults;  // the archive's or an entry's, one line each (UTF-8)
};

struct PageAudit {
  std::string name;  // UTF-8
  bool loaded = false;
  std::string fault;  // why it did not load (UTF-8)
  std::int32_t version = 0;
  std::map<std::string, std::int32_t> commands;  // by command name
};

struct FileAudit {
  std::string name;  // UTF-8, as the page names it
  std::string kind;  // "picture", "motion", "sound", "movie", "page", "text"
  std::vector<std::string> named_by;  // the pages
  bool found = false;
  std::string where;          // the archive's file name, "game folder" or a disk root
  std::int32_t disk = 0;      // when missing: the disk the project places its folder on (0: none)
  std::string format;         // found media: what the decoder saw
  bool decodes = true;        // found media: whether the player's decoder opens it
  std::string decode_fault;   // UTF-8
};

struct FontAudit {
  std::string face;    // UTF-8, as a page names it
  std::string family;  // the free face drawn for it, or "" when none is installed
};

struct TitleAudit {
  std::string folder;
  std::vector<ArchiveAudit> archives;
  std::string fingerprint;
  bool project_loaded = false;
  std::string project_fault;
  std::int32_t project_version = 0;
  std::string title;  // UTF-8
  std::vector<PageAudit> pages;
  std::map<std::string, std::int32_t> commands;  // over all pages
  std::vector<std::string> unsupported_commands;
  std::map<std::string, std::int32_t> functions;
  std::map<std::string, std::int32_t> system_variables;
  std::vector<std::string> unknown_system_variables;
  std::vector<FileAudit> files;
  std::vector<FontAudit> fonts;

  // What makes the exit status 1: a damaged archive or entry, a project or page that does not
  // load, an unsupported command or system variable, a missing file, media the player cannot
  // decode.
  std::vector<std::string> Problems() const;
};

TitleAudit AuditTitle(const std::string& game_folder, ProgressLine* progress);

}  // namespace kest::audit
