#pragma once
// What "save.dat" holds, read with the player's own readers and without the title: the game
// saves of the slots (caption, continue page, time stamp), the status entry, and one game save
// opened whole (where the interpreter stands and its call stack, the variables, the objects,
// the backlog). Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kest::tool {

struct SaveSlot {
  std::int32_t slot = 0;
  std::int32_t version = 0;
  std::string caption;
  std::string continue_page;
  std::int32_t continue_index = 0;
  std::string time;     // "YYYY-MM-DD hh:mm:ss", "-" when the entry has none
  std::string problem;  // why the entry's head could not be read; "" when it could
};

struct StatusSummary {
  std::int32_t version = 0;
  std::size_t status_variables = 0;
  std::size_t read_pages = 0;  // page files with read marks
  std::size_t read_marks = 0;
  bool image_cache = false;
  std::string problem;
};

struct SaveListing {
  std::vector<SaveSlot> slots;  // by slot number
  std::optional<StatusSummary> status;
};

// Raises KestError naming the file when it is no archive.
SaveListing ListSaveFile(const std::string& path);
std::string FormatListing(const SaveListing& listing, bool json);

// A command's kept state: the command it belongs to, how that was found ("title": the page's
// command, "layout": the only state layout after which the save reads on), and its fields.
struct SavedCommandState {
  std::string command;  // "Wait", "TextIns", "Flip"; "" when unknown
  std::string found_by;
  std::string fields;   // "name=value" words, or the bytes in hexadecimal when unknown
};

struct SavedFrame {
  std::string page;
  std::int32_t counter = 0;
  bool started = false;
  bool running = false;
  std::string result_variable;
  std::vector<std::string> args;
  std::string sender;
  std::optional<SavedCommandState> state;
  std::string result;  // "" for none, else "TYPE VALUE"
};

struct SavedObject {
  std::string name;
  std::string kind;
  std::string parent;
};

struct SavedVariable {
  std::string name, scope, type, value;
};

struct SavedGame {
  std::int32_t slot = 0;
  std::int32_t version = 0;
  std::string caption;
  std::string continue_page;
  std::int32_t continue_index = 0;
  // The interpreter.
  std::string page;
  std::int32_t counter = 0;
  bool running = false;
  bool started = false;
  std::int32_t state = 0;
  std::string sender;
  std::vector<std::string> args;
  std::int32_t event_depth = 2;
  std::optional<SavedCommandState> in_progress;
  std::vector<SavedFrame> stack;  // bottom first
  std::vector<SavedObject> objects;
  std::vector<SavedVariable> variables;
  bool backlog_new_style = false;
  std::int64_t backlog_entries = 0;
  std::int64_t backlog_size = 0;  // pixels new-style, entries old-style
};

// Reads the game save of `slot` in the save file at `path`. The command in progress is found
// from the title beside the save file (its "game.dat", or its pages) when there is one, else by
// trying the states of Wait, TextIns and Flip. Raises KestError (a FormatError naming the file,
// the entry and the offset) when the save cannot be read, or has no such slot.
SavedGame ReadSavedGame(const std::string& path, std::int32_t slot);
std::string FormatSavedGame(const SavedGame& game, bool json);

}  // namespace kest::tool
