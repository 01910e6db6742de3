/*
 * Packs, lists, unpacks and verifies archives through TVrFileCollection, converting between the
 * UTF-8 paths on the command line and the CP932 names stored in archives: strictly when packing,
 * leniently for display and error text. Each reader first insists the path is a file, loads the
 * whole collection, then walks its entries, skipping the one named kEndEntryName. Unpack and
 * verify record a KestError per entry in a Report and carry on, so one bad entry does not stop the
 * rest. Packing builds the archive in memory and writes it to disk in one atomic step, feeding
 * progress from the collection's per-entry callback.
 */
#include "archive_tool.h"
#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/cp932.h"
#include "core/errors.h"
#include "vfs/archive.h"
#include "vfs/atomic_file.h"
#include "vfs/real_files.h"
#include "core/progress_line.h"

namespace kest::tool {

namespace fs = std::filesystem;

namespace {

// Lenient conversion never fails on bytes with no UTF-8 form, so a damaged name can still be
// listed and reported.
std::string DisplayName(const std::string& cp932_name) { return cp932::ToUtf8Lenient(cp932_name); }

bool IsEntry(const TVrFile& entry) { return entry.Name() != kEndEntryName; }

// An archive to read must be a file; a KestError says what the path is instead.
void RequireArchiveFile(const std::string& path) {
  if (real_files::IsFile(path)) return;
  // KestError text in this file is built in CP932, so the UTF-8 path goes through FromUtf8Lenient
  // first.
  throw KestError(cp932::FromUtf8Lenient(path + (fs::is_directory(path) ? ": a folder, not an archive file" : ": no such file")));
}

}  // namespace

std::size_t PackFolder(const std::string& folder, const std::string& archive_path, std::int32_t version,
                       ProgressLine* progress) {
  // Checked before iterating so a missing folder gives this message rather than a filesystem error
  // from the directory iterator.
  if (!fs::is_directory(folder)) throw KestError(cp932::FromUtf8Lenient(folder + ": not a folder"));
  std::vector<std::string> relative;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    // Only regular files become entries; empty folders leave no trace in the archive.
    if (!item.is_regular_file()) continue;
    // The archive being written may lie inside the folder; it is not part of itself.
    if (fs::exists(archive_path) && fs::equivalent(item.path(), archive_path)) continue;
    relative.push_back(fs::relative(item.path(), folder).generic_string());
  }
  // The order is set by sorting the UTF-8 relative paths, before CP932 conversion, which makes the
  // same folder always pack in the same entry order.
  std::sort(relative.begin(), relative.end());

  TVrFileCollection collection;
  collection.SetBaseFolder(fs::path(folder).string() + "/");
  for (const std::string& path : relative) {
    std::string name;
    try {
      // The conversion is strict here: a name that cannot be stored exactly stops the whole pack,
      // naming the file.
      name = cp932::FromUtf8(path);
    } catch (const KestError&) {
      throw KestError(cp932::FromUtf8Lenient(path + ": the name has no CP932 form, which titles need"));
    }
    std::replace(name.begin(), name.end(), '/', '\\');  // ASCII "/" is never a trail byte
    // This flag makes the CRC cover the uncompressed content, and VerifyArchive checks the flag to
    // choose what to hash.
    collection.AddEntry(name).ChecksumOfUncompressed = true;
  }
  TVxBigMemoryStream archive;
  // With a null progress the callback does nothing, so WriteArchive can call it unconditionally.
  const auto entry_written = [progress](std::uint64_t bytes) {
    if (!progress) return;
    progress->AddBytes(bytes);
    progress->AddItem();
  };
  // The archive is fully built in memory before archive_path is touched, so a failed pack leaves
  // any existing archive file as it was.
  if (!collection.WriteArchive(archive, {.version = version, .entry_written = entry_written})) throw KestError(cp932::FromUtf8Lenient(folder + ": a file vanished while packing"));
  WriteFileAtomically(archive_path, archive.Memory().Data());
  return relative.size();
}

Listing ListArchive(const std::string& archive_path) {
  RequireArchiveFile(archive_path);
  TVrFileCollection archive;
  archive.LoadFromFile(archive_path);
  Listing listing{.version = archive.Version()};
  for (const auto& entry : archive) {
    if (!IsEntry(*entry)) continue;
    // The entry's Size is reported as the stored size, and the name is converted for display only.
    listing.entries.push_back({DisplayName(entry->Name()), entry->Size, entry->Stored, entry->Checksum, entry->TimeStamp});
  }
  return listing;
}

Report UnpackArchive(const std::string& archive_path, const std::string& folder, ProgressLine* progress) {
  RequireArchiveFile(archive_path);
  TVrFileCollection archive;
  archive.LoadFromFile(archive_path);
  // The folder is created before any entry is tried, so it exists even when every entry is
  // refused.
  fs::create_directories(folder);
  Report report;
  for (const auto& entry : archive) {
    if (!IsEntry(*entry)) continue;
    std::string why;
    // A name that would land outside the folder yields no path and a reason in why; the entry is
    // reported and skipped, and nothing is written for it.
    const std::optional<std::string> path = PlaceBelow(folder, entry->Name(), why);
    if (!path) {
      report.problems.push_back(archive_path + ":" + DisplayName(entry->Name()) + ": refused: " + why);
      continue;
    }
    try {
      const Bytes stored = archive.ReadStoredBytes(*entry);
      WriteNewFile(*path, archive.Unpack(*entry, stored));
      ++report.done;
      if (progress) {
        // Progress counts stored bytes, matching the StoredBytes total the unpack command sizes
        // its line with.
        progress->AddBytes(stored.size());
        progress->AddItem();
      }
    } catch (const KestError& error) {
      report.problems.push_back(archive_path + ":" + DisplayName(entry->Name()) + ": " + ErrorText(error));
    }
  }
  return report;
}

Report VerifyArchive(const std::string& archive_path, ProgressLine* progress) {
  RequireArchiveFile(archive_path);
  TVrFileCollection archive;
  archive.LoadFromFile(archive_path);
  // Archives before version 101 record no CRC. Their entries are still read and inflated, so
  // damaged data is still caught as a KestError.
  const bool has_checksums = archive.Version() >= 101;
  Report report;
  for (const auto& entry : archive) {
    if (!IsEntry(*entry)) continue;
    try {
      const Bytes stored = archive.ReadStoredBytes(*entry);
      const Bytes content = archive.Unpack(*entry, stored);
      // Example: an entry packed by PackFolder has ChecksumOfUncompressed set, so the CRC is over
      // the inflated content; otherwise it is over the bytes as stored.
      const std::uint32_t computed = Crc32(entry->ChecksumOfUncompressed ? content : stored);
      if (has_checksums && computed != entry->Checksum) {
        char text[64];
        // "CRC xxxxxxxx recorded, yyyyyyyy computed" is about 40 characters, within the 64-byte
        // buffer.
        std::snprintf(text, sizeof text, "CRC %08X recorded, %08X computed", entry->Checksum, computed);
        report.problems.push_back(archive_path + ":" + DisplayName(entry->Name()) + ": " + text);
        continue;
      }
      ++report.done;
      if (progress) {
        progress->AddBytes(stored.size());
        progress->AddItem();
      }
    } catch (const KestError& error) {
      report.problems.push_back(archive_path + ":" + DisplayName(entry->Name()) + ": " + ErrorText(error));
    }
  }
  return report;
}

}  // namespace kest::tool
