/*
 * Reads a save archive in two ways: a listing of each game-save entry's head plus a summary of the
 * status entry, and one game save opened whole. For the whole read, ReadSavedGame tries several
 * ways of reading the state of the interpreter's command in progress. It calls ReadWith once per
 * way until one reads, and ReadWith walks the entry in its stored order (head, scene, interpreter
 * image, variables, tables) before copying the results into a SavedGame. TitleBeside supplies the
 * page commands of a title found next to the save file and caches each page it parses. The Format
 * functions then turn either result into plain text or one JSON line.
 */
#include "save_tool.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "core/byte_reader.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "objects/components.h"
#include "objects/history/read_list.h"
#include "objects/scene_list.h"
#include "params/dbs/table_saves.h"
#include "params/param_collection.h"
#include "params/sys_func_man.h"
#include "params/variable_dump.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/save_entries.h"
#include "scenario/command_types.h"
#include "scenario/page.h"
#include "scenario/project.h"
#include "vfs/archive.h"
#include "vfs/real_files.h"

namespace kest::tool {

namespace {

// The commands that keep a state across frames, in the order their layouts are tried.
constexpr std::string_view kStateCommands[] = {"Wait", "TextIns", "Flip"};

std::string Utf8(std::string_view cp932_text) { return cp932::ToUtf8OneLine(cp932_text); }

// The label that errors carry, "path:entry"; the UTF-8 path is turned into CP932 to match the
// entry name it is joined to.
std::string Source(const std::string& path, const std::string& entry) { return cp932::FromUtf8Lenient(path) + ":" + entry; }

// The fields at the start of every game save; a listing reads only these, so one slot is listed
// without reading the rest of its entry.
struct Head {
  std::int32_t version = 0;
  std::string caption, continue_page;
  std::int32_t continue_index = 0;
};

Head ReadHead(ByteReader& in) {
  Head head;
  head.version = in.I32();
  // A version outside the range kOldestGameSave to kGameSaveVersion stops the read here; seeking
  // back to 0 first puts the failure at the start of the entry rather than after the version word.
  if (head.version < kOldestGameSave || head.version > kGameSaveVersion) {
    in.Seek(0);
    in.Fail("save version " + std::to_string(head.version));
  }
  head.caption = in.LString();
  head.continue_page = in.LString();
  head.continue_index = in.I32();
  return head;
}

// Takes its names from kStateCommands or from the spec of a parsed page's command.
const CommandBehavior& BehaviorNamed(std::string_view name) { return BehaviorOf(FindCommandSpec(name)->id); }

// Two uppercase digits per byte with no separator, so bytes 0x0A 0xFF give "0AFF"; the
// four-character buffer holds both digits and the terminator.
std::string Hex(ByteSpan bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X", byte);
    text += two;
  }
  return text;
}

// The pages of the title beside the save file: its loose pages, else its "game.dat".
class TitleBeside {
 public:
  // When the folder has a "game.dat" that fails to load, the error is swallowed and has_archive_
  // stays false, so only loose pages are used.
  explicit TitleBeside(const std::string& save_path) : folder_(real_files::FolderOf(save_path)) {
    if (const auto game = real_files::FindEntry(folder_.empty() ? "." : folder_, "game.dat")) {
      try {
        archive_.LoadFromFile(folder_ + *game);
        has_archive_ = true;
      } catch (const KestError&) {
      }
    }
  }

  // The type of the command at `counter` of `page`, when the title holds that page.
  std::optional<std::string_view> CommandAt(const std::string& page_name, std::int32_t counter) {
    TPage* page = Page(page_name);
    // A negative counter, or one at or past the page's command count, gives no command, just as a
    // missing page does.
    if (page == nullptr || counter < 0 || static_cast<std::size_t>(counter) >= page->Commands.size())
      return std::nullopt;
    return page->Commands[static_cast<std::size_t>(counter)]->Spec().name;
  }
  // Loads and parses the page as a side effect, so a later CommandAt on the same page uses the
  // cache.
  bool HasPage(const std::string& page_name) { return Page(page_name) != nullptr; }

 private:
  // Caches every name it is asked for, failures included: the map slot is made before loading, so
  // a page that is absent or fails to parse stays null and is not tried again. A loose page file
  // is preferred over the archive entry of the same name.
  TPage* Page(const std::string& name) {
    if (const auto found = pages_.find(name); found != pages_.end()) return found->second.get();
    std::unique_ptr<TPage>& page = pages_[name];
    try {
      Bytes bytes;
      if (const auto loose = real_files::Resolve(folder_, name))
        bytes = real_files::Load(*loose);
      else if (has_archive_ && archive_.IndexOf(name) >= 0)
        bytes = archive_.ReadEntry(name);
      else
        return nullptr;
      auto parsed = std::make_unique<TPage>();
      parsed->Parse(bytes, name);
      page = std::move(parsed);
    } catch (const KestError&) {
      page.reset();
    }
    return page.get();
  }

  std::string folder_;
  TVrFileCollection archive_;
  bool has_archive_ = false;
  // Parsed pages by name; a null value marks a page that could not be had.
  std::map<std::string, std::unique_ptr<TPage>> pages_;
};

// A kept command state read through `command`'s own reader; none when the bytes are not that
// command's (they do not read, or read with bytes left over).
std::optional<SavedCommandState> DecodeState(std::string_view command, ByteSpan bytes, std::string found_by) {
  // Only format errors mean the bytes belong to another command. The state counts only when the
  // reader stops exactly at the end of the bytes.
  ByteReader in(bytes, "command state");
  try {
    const std::unique_ptr<TCommandRun> run = LoadCommandState(BehaviorNamed(command), in);
    if (!run || !in.AtEnd()) return std::nullopt;
    return SavedCommandState{std::string(command), std::move(found_by), Utf8(run->Describe())};
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// A frame's kept state: by the title's command when the title is there, else the one layout
// it reads as; unknown bytes are shown as they are.
SavedCommandState FrameState(const TStack& frame, TitleBeside& title) {
  // Tried in this order: the command the title's page holds at the frame's counter, then each of
  // Wait, TextIns and Flip, where the first that reads every byte wins. Otherwise the result has
  // an empty command and found_by, and the raw bytes in hex.
  const Bytes& bytes = *frame.CommandState;
  if (const auto command = title.CommandAt(frame.PageName, frame.ProgramCounter))
    if (auto state = DecodeState(*command, bytes, "title")) return *state;
  for (const std::string_view command : kStateCommands)
    if (auto state = DecodeState(command, bytes, "layout")) return *state;
  return {"", "", Hex(bytes)};
}

// Maps the value's type number to a name and joins it to the value's text, so type 1 with value 5
// gives "int 5". A type past the table shows as "none", and a null value gives "", which the
// formatting prints as no result.
std::string ResultText(const TCustomParam* value) {
  if (value == nullptr) return {};
  static constexpr std::string_view kTypes[] = {"none", "int", "float", "bool", "str"};
  const auto type = static_cast<std::size_t>(value->ParamType());
  return std::string(type < std::size(kTypes) ? kTypes[type] : "none") + " " + Utf8(value->AsStr());
}

// How the state of the command in progress is read: from the title, or as one command's layout
// (none: the command keeps no state).
struct StateChoice {
  // With from_title false, this is the one command whose state is read; when it is empty, the
  // command in progress is read as keeping no state.
  std::optional<std::string_view> layout;
  bool from_title = false;
};

// `title_answered` tells whether the title held the page of the command in progress.
SavedGame ReadWith(const Bytes& entry, const std::string& source, std::int32_t slot, const StateChoice& choice,
                   TitleBeside& title, bool& title_answered) {
  // A single reader runs through the entry, so the order below has to be the stored order.
  ByteReader in(entry, source);
  const Head head = ReadHead(in);
  TKestBaseList scene(640, 480);
  scene.LoadGameBlocks(in, head.version);
  // Lets the interpreter image turn sender names into ids and back against the scene just loaded,
  // which is why the scene blocks are read first; an empty name stands for no object.
  const SenderNames names{[&scene](ObjectId id) { return scene.ObjectName(id); },
                          [&scene](const std::string& name) { return name.empty() ? kNoObject : scene.ObjectNamed(name); }};
  std::optional<SavedCommandState> in_progress;
  InterpreterImage image = ReadInterpreterImage(
      in, head.version, names, [&](const std::string& page, std::int32_t counter, ByteReader& state) {
        // The command whose state follows is taken from the title's page at that counter when
        // reading from the title, else from the fixed layout. A null run means no state is read at
        // this point.
        std::optional<std::string_view> command = choice.layout;
        if (choice.from_title) {
          // Recorded so ReadSavedGame can tell "the title had no such page" apart from a real
          // failure.
          title_answered = title.HasPage(page);
          command = title.CommandAt(page, counter);
        }
        if (!command) return std::unique_ptr<TCommandRun>();
        std::unique_ptr<TCommandRun> run = LoadCommandState(BehaviorNamed(*command), state);
        // The command in progress is reported only when a run was loaded; found_by says which
        // choice found it.
        if (run) in_progress = SavedCommandState{std::string(*command), choice.from_title ? "title" : "layout", Utf8(run->Describe())};
        return run;
      });
  TParamCollection params;
  params.LoadMain(in, head.version);
  if (head.version > kGameTablesVersion) {
    // The tables are read only to move the reader past them; nothing in them enters the result.
    TSysFuncMan functions;
    functions.TableSaves().LoadFromStream(in, TablePart::Game);
  }
  // Tried as a layout, the state must be the one after which the entry reads to its end.
  if (!choice.from_title && !in.AtEnd()) in.Fail("bytes left over");

  // Converts every text to UTF-8 and sender ids to object names for the report.
  SavedGame game;
  game.slot = slot;
  game.version = head.version;
  game.caption = Utf8(head.caption);
  game.continue_page = Utf8(head.continue_page);
  game.continue_index = head.continue_index;
  game.page = Utf8(image.page);
  game.counter = image.counter;
  game.running = image.running;
  game.started = image.started;
  game.state = image.state;
  game.sender = Utf8(scene.ObjectName(image.sender));
  for (const std::string& arg : image.args) game.args.push_back(Utf8(arg));
  game.event_depth = image.event_depth;
  game.in_progress = in_progress;
  // Each frame's kept state is decoded on its own through FrameState, which does not depend on the
  // choice used for the interpreter.
  for (const auto& frame : image.stack.frames) {
    SavedFrame saved{Utf8(frame->PageName), frame->ProgramCounter, frame->Started, frame->Running,
                     Utf8(frame->ResultVariable), {}, Utf8(scene.ObjectName(frame->Sender)), std::nullopt,
                     ResultText(frame->ResultValue.get())};
    for (const std::string& arg : frame->Args) saved.args.push_back(Utf8(arg));
    if (frame->CommandState) saved.state = FrameState(*frame, title);
    game.stack.push_back(std::move(saved));
  }
  for (std::size_t i = 0; i < scene.ObjectCount(); ++i) {
    TKestObject& object = scene.ObjectAt(i);
    std::string parent;
    // Only a control with a parent gets a parent name; every other object gets "".
    if (const TKestControl* control = object.AsControl(); control && control->Parent()) parent = Utf8(control->Parent()->Name());
    game.objects.push_back({Utf8(object.Name()), std::string(KindName(object.GetCompoType())), parent});
  }
  for (const DumpedVariable& variable : DumpedVariables(params))
    game.variables.push_back({variable.name, variable.scope, variable.type, variable.value});
  TKestNewHistory& history = scene.TextHistory();
  game.backlog_new_style = history.NewStyle();
  game.backlog_entries = static_cast<std::int64_t>(history.EntryCount());
  game.backlog_size = history.TotalSize();
  return game;
}

// Any KestError leaves the counts read so far in place and puts its message in problem. A status
// entry that ends after its variables reports zero read pages and marks.
StatusSummary ReadStatus(const Bytes& status, const std::string& source) {
  StatusSummary summary;
  try {
    ByteReader in(status, source);
    summary.version = ReadStatusHeader(in);
    TParamCollection params;
    // Counting before and after means only the variables LoadStatus added are counted.
    const std::size_t before = params.Count();
    params.LoadStatus(in, summary.version);
    summary.status_variables = params.Count() - before;
    if (in.AtEnd()) return summary;
    TKestReadList marks;
    marks.LoadFromStream(in, summary.version);
    summary.read_pages = marks.Items().Count();
    // read_marks adds up the marked commands over all pages; for example, two pages with 3 and 4
    // marks give 2 pages and 7 marks.
    for (std::size_t i = 0; i < marks.Items().Count(); ++i) summary.read_marks += marks.Items()[i].Commands.size();
    // The image-cache byte is read only above version 100 and only when bytes remain; otherwise it
    // stays false.
    if (summary.version > 100 && !in.AtEnd()) summary.image_cache = in.U8() != 0;
  } catch (const KestError& error) {
    summary.problem = Utf8(error.what());
  }
  return summary;
}

std::string Quoted(const std::string& utf8) { return JsonUtf8String(utf8); }

// Strings in order, comma and space between them, so {"a", "b"} gives ["a", "b"].
std::string JsonList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + Quoted(items[i]);
  return text + "]";
}

std::string StateJson(const std::optional<SavedCommandState>& state) {
  if (!state) return "null";
  return "{\"command\": " + Quoted(state->command) + ", \"found_by\": " + Quoted(state->found_by) +
         ", \"fields\": " + Quoted(state->fields) + "}";
}

// Text to append to a line, so it starts with ", ", as in ", Wait (found by its title): …"; an
// unknown command shows its hex bytes.
std::string StateText(const std::optional<SavedCommandState>& state) {
  if (!state) return "";
  if (state->command.empty()) return ", state of an unknown command: " + state->fields;
  return ", " + state->command + " (found by its " + state->found_by + "): " + state->fields;
}

const char* YesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

SaveListing ListSaveFile(const std::string& path) {
  // Checked first so that a missing path gets a plain message rather than an archive-loading
  // error.
  if (!real_files::IsFile(path)) throw KestError(cp932::FromUtf8Lenient(path) + ": no such save file");
  TVrFileCollection save;
  save.LoadFromFile(path);
  SaveListing listing;
  for (const auto& entry : save) {
    const std::string& name = entry->Name();
    // The status entry is matched by name without regard to case. Entries that are neither it nor
    // a game save are passed over.
    if (cp932::SameText(name, kStatusEntryName)) {
      try {
        listing.status = ReadStatus(save.ReadEntry(name), Source(path, name));
      } catch (const KestError& error) {
        // Covers a failure to read the entry itself; ReadStatus catches errors in its own
        // contents.
        listing.status = StatusSummary{.problem = Utf8(error.what())};
      }
      continue;
    }
    const std::optional<std::int32_t> slot = GameSaveSlotOf(name);
    if (!slot) continue;
    SaveSlot listed{.slot = *slot, .time = real_files::FormatDosTimeStamp(entry->TimeStamp)};
    // A head that cannot be read is recorded on its slot, so one bad slot does not stop the
    // listing.
    try {
      const Bytes content = save.ReadEntry(name);
      ByteReader in(content, Source(path, name));
      const Head head = ReadHead(in);
      listed.version = head.version;
      listed.caption = Utf8(head.caption);
      listed.continue_page = Utf8(head.continue_page);
      listed.continue_index = head.continue_index;
    } catch (const KestError& error) {
      listed.problem = Utf8(error.what());
    }
    listing.slots.push_back(std::move(listed));
  }
  // Stable, so entries with the same slot number keep their archive order.
  std::stable_sort(listing.slots.begin(), listing.slots.end(),
                   [](const SaveSlot& a, const SaveSlot& b) { return a.slot < b.slot; });
  return listing;
}

std::string FormatListing(const SaveListing& listing, bool json) {
  std::string out;
  if (json) {
    out += "{\"slots\": [";
    for (std::size_t i = 0; i < listing.slots.size(); ++i) {
      const SaveSlot& slot = listing.slots[i];
      // An empty problem is written as JSON null rather than "".
      out += std::string(i ? ", " : "") + "{\"slot\": " + std::to_string(slot.slot) +
             ", \"version\": " + std::to_string(slot.version) + ", \"caption\": " + Quoted(slot.caption) +
             ", \"continue_page\": " + Quoted(slot.continue_page) +
             ", \"continue_index\": " + std::to_string(slot.continue_index) + ", \"time\": " + Quoted(slot.time) +
             ", \"problem\": " + (slot.problem.empty() ? "null" : Quoted(slot.problem)) + "}";
    }
    out += "], \"status\": ";
    if (!listing.status) {
      out += "null";
    } else {
      const StatusSummary& s = *listing.status;
      out += "{\"version\": " + std::to_string(s.version) + ", \"status_variables\": " +
             std::to_string(s.status_variables) + ", \"read_pages\": " + std::to_string(s.read_pages) +
             ", \"read_marks\": " + std::to_string(s.read_marks) + ", \"image_cache\": " + YesNo(s.image_cache) +
             ", \"problem\": " + (s.problem.empty() ? "null" : Quoted(s.problem)) + "}";
    }
    return out + "}\n";
  }
  for (const SaveSlot& slot : listing.slots) {
    out += "slot " + std::to_string(slot.slot) + "  " + slot.time + "  ";
    // A slot that could not be read shows only its number, time and the reason.
    if (!slot.problem.empty()) {
      out += "(cannot be read: " + slot.problem + ")\n";
      continue;
    }
    out += "\"" + slot.caption + "\"  version " + std::to_string(slot.version);
    if (!slot.continue_page.empty())
      out += "  continues in " + slot.continue_page + " at " + std::to_string(slot.continue_index);
    out += "\n";
  }
  if (listing.slots.empty()) out += "no game saves\n";
  if (!listing.status) {
    out += "no status data\n";
  } else if (!listing.status->problem.empty()) {
    out += "status data: cannot be read: " + listing.status->problem + "\n";
  } else {
    const StatusSummary& s = *listing.status;
    out += "status data: version " + std::to_string(s.version) + ", " + std::to_string(s.status_variables) +
           " status variables, " + std::to_string(s.read_marks) + " read marks in " + std::to_string(s.read_pages) +
           " pages, image cache " + (s.image_cache ? "on" : "off") + "\n";
  }
  return out;
}

// Checked first so that a missing path gets a plain message rather than an archive-loading error.
SavedGame ReadSavedGame(const std::string& path, std::int32_t slot) {
  if (!real_files::IsFile(path)) throw KestError(cp932::FromUtf8Lenient(path) + ": no such save file");
  TVrFileCollection save;
  save.LoadFromFile(path);
  const std::string name = GameSaveEntryName(slot);
  if (save.IndexOf(name) < 0)
    throw KestError(cp932::FromUtf8Lenient(path) + ": no game save in slot " + std::to_string(slot));
  const Bytes entry = save.ReadEntry(name);
  const std::string source = Source(path, name);
  TitleBeside title(path);

  // The title's pages first; without them, each state layout in turn.
  std::vector<StateChoice> choices{{std::nullopt, true}, {std::nullopt, false}};
  for (const std::string_view command : kStateCommands) choices.push_back({command, false});
  std::optional<KestError> first_error;
  for (const StateChoice& choice : choices) {
    bool title_answered = false;
    try {
      SavedGame game = ReadWith(entry, source, slot, choice, title, title_answered);
      // When a started interpreter's page is not in the title, the title could not say which state
      // follows, so this read is dropped and the layouts are tried.
      if (choice.from_title && game.started && !title_answered) continue;
      return game;
    } catch (const KestError& error) {
      // For the title choice, an error caused by the title lacking the page is not kept as the
      // reason. The first error of any other choice is the one reported.
      if (choice.from_title && !title_answered) continue;
      if (!first_error) first_error = error;
    }
  }
  // Reached only after every choice that is not the title's has thrown, and each of those records
  // an error, so first_error is set here.
  throw *first_error;
}

std::string FormatSavedGame(const SavedGame& game, bool json) {
  if (json) {
    // One JSON line. The interpreter is its own object, with the command in progress under
    // "command", and each frame's empty result is written as null.
    std::string out = "{\"slot\": " + std::to_string(game.slot) + ", \"version\": " + std::to_string(game.version) +
                      ", \"caption\": " + Quoted(game.caption) + ", \"continue_page\": " + Quoted(game.continue_page) +
                      ", \"continue_index\": " + std::to_string(game.continue_index) +
                      ", \"interpreter\": {\"page\": " + Quoted(game.page) + ", \"counter\": " + std::to_string(game.counter) +
                      ", \"running\": " + YesNo(game.running) + ", \"started\": " + YesNo(game.started) +
                      ", \"state\": " + std::to_string(game.state) + ", \"sender\": " + Quoted(game.sender) +
                      ", \"args\": " + JsonList(game.args) + ", \"event_depth\": " + std::to_string(game.event_depth) +
                      ", \"command\": " + StateJson(game.in_progress) + "}, \"stack\": [";
    for (std::size_t i = 0; i < game.stack.size(); ++i) {
      const SavedFrame& f = game.stack[i];
      out += std::string(i ? ", " : "") + "{\"page\": " + Quoted(f.page) + ", \"counter\": " + std::to_string(f.counter) +
             ", \"started\": " + YesNo(f.started) + ", \"running\": " + YesNo(f.running) +
             ", \"result_variable\": " + Quoted(f.result_variable) + ", \"args\": " + JsonList(f.args) +
             ", \"sender\": " + Quoted(f.sender) + ", \"command\": " + StateJson(f.state) +
             ", \"result\": " + (f.result.empty() ? "null" : Quoted(f.result)) + "}";
    }
    out += "], \"objects\": [";
    for (std::size_t i = 0; i < game.objects.size(); ++i) {
      const SavedObject& o = game.objects[i];
      out += std::string(i ? ", " : "") + "{\"name\": " + Quoted(o.name) + ", \"kind\": " + Quoted(o.kind) +
             ", \"parent\": " + Quoted(o.parent) + "}";
    }
    out += "], \"variables\": [";
    for (std::size_t i = 0; i < game.variables.size(); ++i) {
      const SavedVariable& v = game.variables[i];
      out += std::string(i ? ", " : "") + "{\"name\": " + Quoted(v.name) + ", \"scope\": " + Quoted(v.scope) +
             ", \"type\": " + Quoted(v.type) + ", \"value\": " + Quoted(v.value) + "}";
    }
    out += std::string("], \"backlog\": {\"style\": ") + (game.backlog_new_style ? "\"new\"" : "\"old\"") +
           ", \"entries\": " + std::to_string(game.backlog_entries) + ", \"size\": " + std::to_string(game.backlog_size) +
           "}}\n";
    return out;
  }
  std::string out = "slot " + std::to_string(game.slot) + ": \"" + game.caption + "\", version " +
                    std::to_string(game.version) + "\n";
  if (!game.continue_page.empty())
    out += "continues in " + game.continue_page + " at " + std::to_string(game.continue_index) + "\n";
  // An interpreter with no page shows "no page" instead of a page and counter.
  out += "interpreter: " + (game.page.empty() ? std::string("no page") : game.page + " at " + std::to_string(game.counter)) +
         (game.running ? ", running" : "") + (game.started ? ", started" : "") + ", state " + std::to_string(game.state) +
         ", event depth " + std::to_string(game.event_depth);
  if (!game.sender.empty()) out += ", sender \"" + game.sender + "\"";
  if (!game.args.empty()) {
    out += ", args";
    for (const std::string& arg : game.args) out += " \"" + arg + "\"";
  }
  out += StateText(game.in_progress) + "\n";
  // Frames are printed in stored order, bottom of the call stack first.
  out += "stack: " + std::to_string(game.stack.size()) + " frames, bottom first\n";
  for (const SavedFrame& f : game.stack) {
    out += "  " + f.page + " at " + std::to_string(f.counter) + (f.started ? ", started" : "") +
           (f.running ? ", running" : "");
    if (!f.sender.empty()) out += ", sender \"" + f.sender + "\"";
    if (!f.result_variable.empty()) out += ", result into " + f.result_variable;
    if (!f.result.empty()) out += ", result " + f.result;
    out += StateText(f.state) + "\n";
  }
  out += "objects: " + std::to_string(game.objects.size()) + "\n";
  for (const SavedObject& o : game.objects) out += "  " + o.name + "\t" + o.kind + "\t" + o.parent + "\n";
  out += "variables: " + std::to_string(game.variables.size()) + "\n";
  for (const SavedVariable& v : game.variables) out += "  " + v.name + "\t" + v.scope + "\t" + v.type + "\t" + v.value + "\n";
  out += std::string("backlog: ") + (game.backlog_new_style ? "new-style, " : "old-style, ") +
         std::to_string(game.backlog_entries) + " entries, size " + std::to_string(game.backlog_size) + "\n";
  return out;
}

}  // namespace kest::tool
