// The status data: what survives every game (status variables, read marks, the image cache
// flag, status tables), kept in "save.dat" as the entry "STATUSSAVEDATA" and written when the
// player closes.

#include <filesystem>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "scenario/project.h"
#include "vfs/archive.h"
#include "vfs/atomic_file.h"

namespace kest {

namespace {

constexpr char kStatusEntry[] = "STATUSSAVEDATA";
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

void TProject::SaveStatus() {
  const std::string& path = startup_.save_file;
  try {
    TVrFileCollection save;
    save.LoadFromFile(path);
    save.DeleteEntry(kStatusEntry);
    TVrFile& entry = save.AddMemoryEntry(kStatusEntry);
    const Bytes status = BuildStatusData();
    entry.Data->Write(status.data(), static_cast<std::int64_t>(status.size()));
    entry.ChecksumOfUncompressed = true;
    TVxBigMemoryStream image;
    if (!save.WriteArchive(image)) return;  // an old entry could not be read: keep the file as it is
    std::error_code error;
    if (!WriteStatusFile || !std::filesystem::is_directory(std::filesystem::path(path).parent_path(), error)) return;
    WriteFileAtomically(path, image.Memory().Data());
  } catch (const KestError&) {
    // The status data on disk stays as it was, whole; play has ended anyway.
  }
}

}  // namespace kest
