// The status data: what survives every game (status variables, read marks, the image cache
// flag, status tables), kept in "save.dat" as the entry "STATUSSAVEDATA" and written when the
// player closes.

#include <filesystem>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "scenario/project.h"
#include "scenario/save_entries.h"
#include "vfs/archive.h"
#include "vfs/atomic_file.h"

namespace kest {

namespace {

constexpr char kStatusHeader[] = "Status103";

}  // namespace

Bytes TProject::BuildStatusData() const {
  ByteWriter out;
  for (const char c : std::string_view(kStatusHeader)) out.U8(static_cast<std::uint8_t>(c));
  params_.SaveStatus(out);
  scene_->SaveReadMarks(out);
  out.U8(scene_->Dither() ? 1 : 0);  // the image cache flag
  functions_->TableSaves().SaveToStream(out, TablePart::Status);
  return out.Take();
}

// After the status variables: the read marks, then (above version 100) the image cache flag and
// (above version 102) the status tables.
void TProject::RestoreStatusTail(ByteReader& in, std::int32_t version) {
  if (in.AtEnd()) return;  // status data written before these blocks existed
  if (!scene_->LoadReadMarks(in, version)) return;
  if (version > 100 && !in.AtEnd()) scene_->SetDither(in.U8() != 0);
  if (version > 102 && !in.AtEnd()) functions_->TableSaves().LoadFromStream(in, TablePart::Status);
}

bool TProject::WritesStatusFile() const {
  std::error_code error;
  return WriteStatusFile &&
         std::filesystem::is_directory(std::filesystem::path(startup_.save_file).parent_path(), error);
}

TProject::SaveEntry TProject::StatusEntry() const { return {kStatusEntryName, BuildStatusData(), 0}; }

bool TProject::PutSaveEntries(const std::vector<SaveEntry>& entries) const {
  const std::string& path = startup_.save_file;
  TVrFileCollection save;
  try {
    save.LoadFromFile(path);
  } catch (const KestError&) {
    return false;
  }
  for (const SaveEntry& put : entries) {
    save.DeleteEntry(put.name);
    TVrFile& entry = save.AddMemoryEntry(put.name);
    entry.Data->Write(put.content.data(), static_cast<std::int64_t>(put.content.size()));
    entry.ChecksumOfUncompressed = true;
    entry.TimeStamp = put.time_stamp;
  }
  // The other entries are copied as they are stored; one that cannot be had keeps the file as
  // it is.
  TVxBigMemoryStream image;
  if (!save.WriteArchive(image)) return false;
  WriteFileAtomically(path, image.Memory().Data());
  return true;
}

void TProject::SaveStatus() {
  if (!WritesStatusFile()) return;
  try {
    (void)PutSaveEntries({StatusEntry()});
  } catch (const KestError&) {
    // The status data on disk stays as it was, whole; play has ended anyway.
  }
}

}  // namespace kest
