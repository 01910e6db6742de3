// Game saves: one entry "GAMESAVEDATA" + slot in "save.dat" per slot, a snapshot of the scene,
// the backlog, the interpreter and the game variables.
//
//   int32 version (written 134, read from 107), LString caption, LString continue page,
//   int32 continue index, the scene block, the backlog block, the interpreter block, the main
//   variable block, and above version 122 the game part of the table block.
//
// Saves and loads run at the end of the frame that asked for them, the load first. A load that
// fails part-way puts the game back as it was before it (the state is kept in memory first, in
// the same form), then tells the player the save cannot be used and stops the game.

#include <optional>
#include <utility>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "params/dbs/table_saves.h"
#include "scenario/call_man.h"
#include "scenario/date_clock.h"
#include "scenario/frame_clock.h"
#include "scenario/messages.h"
#include "scenario/project.h"
#include "scenario/save_entries.h"
#include "vfs/archive.h"
#include "vfs/real_files.h"

namespace kest {

Bytes TProject::BuildGameEntry(const std::string& caption, const std::string& continue_page,
                               std::int32_t continue_index, std::int32_t version) const {
  ByteWriter out;
  out.I32(version);
  out.LString(caption);
  out.LString(continue_page);
  out.I32(continue_index);
  scene_->SaveGameBlocks(out, version);
  call_man_->SaveToStream(out, version);
  params_.SaveMain(out, version);
  if (version > kGameTablesVersion) functions_->TableSaves().SaveToStream(out, TablePart::Game);
  return out.Take();
}

void TProject::ReadGameEntry(ByteSpan entry, const std::string& source) {
  ByteReader in(entry, source);
  const std::int32_t version = in.I32();
  if (version < kOldestGameSave || version > kGameSaveVersion) {
    in.Seek(0);
    in.Fail("save version " + std::to_string(version) + " (this player reads " + std::to_string(kOldestGameSave) +
            " to " + std::to_string(kGameSaveVersion) + ")");
  }
  in.LString();  // the caption: the slot list reads it, the load does not
  const std::string continue_page = in.LString();
  const std::int32_t continue_index = in.I32();
  scene_->LoadGameBlocks(in, version);
  call_man_->LoadFromStream(in, version);
  if (!continue_page.empty()) call_man_->ContinueIn(continue_page, continue_index);
  params_.LoadMain(in, version);
  if (version > kGameTablesVersion) functions_->TableSaves().LoadFromStream(in, TablePart::Game);
}

std::int32_t TProject::SaveTimeStamp() const {
  const CivilTime& now = clock_->Dates.Now(clock_->FrameClock);
  return real_files::PackDosTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

bool TProject::LoadGame(std::int32_t slot) {
  if (slot < 0 || !call_man_) return false;
  const std::string& path = startup_.save_file;
  if (!real_files::IsFile(path)) return false;
  const std::string name = GameSaveEntryName(slot);
  const std::string source = cp932::FromUtf8Lenient(path) + ":" + name;
  Bytes entry;
  try {
    TVrFileCollection save;
    save.LoadFromFile(path);
    if (save.IndexOf(name) < 0) return false;  // a slot never saved loads nothing
    entry = save.ReadEntry(name);
  } catch (const KestError& error) {
    RejectLoad(error.what());
    return true;
  }
  // The game as it is, in the form a load reads: put back if the save fails part-way. A scene
  // that cannot be saved (a kind without a save form) cannot be put back either; the save is
  // then read into the live game, as there is no other way to try it.
  std::optional<Bytes> before;
  try {
    before = BuildGameEntry({}, {}, 0);
  } catch (const KestError&) {
  }
  try {
    ReadGameEntry(entry, source);
  } catch (const KestError& error) {
    if (before) {
      try {
        ReadGameEntry(*before, "the game before the load");
      } catch (const KestError&) {
      }
    }
    RejectLoad(error.what());
  }
  return true;
}

void TProject::RejectLoad(const std::string& why) {
  rejected_load_ = why;
  quit_requested_ = true;
  host_.ShowMessage(Message(ScenarioMessage::CaptionWarning), Message(ScenarioMessage::SaveUnusable),
                    TProjectHost::Icon::Warning, TProjectHost::Buttons::Ok);
}

void TProject::SaveGame(std::int32_t slot, const std::string& page, std::int32_t index, const std::string& caption) {
  // A save without a caption writes nothing at all, nor the status data.
  if (caption.empty() || slot < 0 || !call_man_) return;
  const std::string& path = startup_.save_file;
  try {
    std::vector<SaveEntry> entries = {{GameSaveEntryName(slot), BuildGameEntry(caption, page, index), SaveTimeStamp()}};
    // The status data goes into the same write.
    if (WritesStatusFile()) entries.push_back(StatusEntry());
    // What cannot be read is kept: the saves in it may still be rescued.
    if (!PutSaveEntries(entries))
      throw KestError(FillMessage(Message(ScenarioMessage::SaveRefused), {cp932::FromUtf8Lenient(path)}));
    SetSaveCaption(slot, caption);  // only once the file holds it
  } catch (const KestError& error) {
    host_.ShowMessage(Title, error.what(), TProjectHost::Icon::Error, TProjectHost::Buttons::Ok);
  }
}

bool TProject::ProcessPending() {
  bool loaded = false;
  if (PendingLoad >= 0) {
    const std::int32_t slot = std::exchange(PendingLoad, -1);
    loaded = LoadGame(slot);
  }
  if (PendingSave >= 0) {
    const std::int32_t slot = std::exchange(PendingSave, -1);
    // A load that was rejected ends the game: nothing more is saved.
    if (rejected_load_.empty()) SaveGame(slot, PendingSavePage, PendingSaveIndex, PendingSaveCaption);
  }
  return loaded;
}

}  // namespace kest
