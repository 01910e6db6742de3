/*
 * Tests TVrFileCollection, the archive reader and writer. Archives are built in memory, either by
 * BuildArchive or byte by byte with ByteWriter, then loaded from memory or from files, and entries
 * are read back by a name that ignores case. Loading covers every directory version, archives
 * without a signature, a companion directory file, an archive appended to an executable and a path
 * that does not exist. Writing covers the choice, entry by entry, between stored and deflated
 * data, and copying entries from the archive's own source. Malformed directories, executable
 * trailers and entry data must raise FormatError with the source name in its text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/errors.h"
#include "support/archive_builder.h"
#include "support/temp_folder.h"
#include "vfs/archive.h"
#include "vfs/deflate.h"

namespace kest {
namespace {

using ::testing::HasSubstr;
using testing::BuildArchive;
using testing::CountingBytes;
using testing::TempFolder;
using testing::TextBytes;

// Pseudo-random bytes from the low byte of each mt19937 draw. The same size and seed always give
// the same content, so a test can build the expected data again instead of keeping a copy. Data
// like this barely compresses.
Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// Every version reads back the same three files. Count is one more than the number of files
// because the directory ends with an entry named \EOF\.
TEST(Archive, EveryVersionRoundTrips) {
  const std::vector<testing::FileSpec> files = {
      {"kest.kpb", TextBytes("project")},
      {"page\\\x95\x5c.ksb", CountingBytes(5000)},  // "表": a trail byte equal to "\"
      {"empty.txt", {}},
  };
  for (std::int32_t version : {0, 100, 101, 102}) {
    SCOPED_TRACE(version);
    TVrFileCollection archive;
    archive.LoadFromMemory(BuildArchive(files, version), "test.dat");
    EXPECT_EQ(archive.Version(), version);
    ASSERT_EQ(archive.Count(), files.size() + 1);
    EXPECT_EQ(archive[files.size()].Name(), "\\EOF\\");
    for (const auto& file : files) EXPECT_EQ(archive.ReadEntry(file.name), file.content) << file.name;
    EXPECT_EQ(archive.ReadEntry("KEST.KPB"), TextBytes("project"));  // names ignore case
  }
}

TEST(Archive, HandBuiltScrambledVersion100IsRead) {
  // One entry "a": its name byte is XORed with the low byte of the first draw (0x6463202F), and
  // the offsets with the first two draws of a fresh generator (0x6463202F, 0x5A52C11A).
  const Bytes content = DeflateZlib(TextBytes("hello"));
  // Data begins after the "vf" signature (2 bytes), three 32-bit values (4 each), the single name
  // byte and two 32-bit offsets (8): 2+4+4+4+1+8 = 23. The offsets count from the start of the
  // buffer.
  const std::uint32_t data_start = 2 + 4 + 4 + 4 + 1 + 8;
  ByteWriter raw;
  raw.Raw(std::string_view("vf"));
  raw.I32(100);
  raw.I32(1);
  raw.I32(1);
  raw.U8('a' ^ 0x2F);
  raw.U32(data_start ^ 0x6463202Fu);
  // The end offset is the start plus the compressed size, so the entry covers exactly the zlib
  // stream written next.
  raw.U32(static_cast<std::uint32_t>(data_start + content.size()) ^ 0x5A52C11Au);
  raw.Raw(content);

  TVrFileCollection archive;
  archive.LoadFromMemory(raw.Take(), "v100.dat");
  EXPECT_EQ(archive[0].Name(), "a");
  EXPECT_EQ(archive.ReadEntry("a"), TextBytes("hello"));
}

// Without the "vf" signature, the buffer begins straight with the entry count and the name is a
// length-prefixed string. 4+9+8 is the count, the LString of the five-character "p.txt" (a 4-byte
// length plus 5 bytes) and the two offsets.
TEST(Archive, WithoutSignatureNothingIsScrambled) {
  const Bytes content = DeflateZlib(TextBytes("plain"));
  ByteWriter raw;
  raw.I32(1);
  raw.LString("p.txt");
  raw.I32(4 + 9 + 8);
  raw.I32(static_cast<std::int32_t>(4 + 9 + 8 + content.size()));
  raw.Raw(content);
  TVrFileCollection archive;
  archive.LoadFromMemory(raw.Take(), "v0.dat");
  EXPECT_EQ(archive.Version(), 0);
  EXPECT_EQ(archive.ReadEntry("P.TXT"), TextBytes("plain"));
}

// Names are matched without case, so SAME.txt takes the place of same.txt. Both the content and
// IndexOf's answer of 1 come from the later entry.
TEST(Archive, ALaterDuplicateWins) {
  TVrFileCollection archive;
  archive.LoadFromMemory(BuildArchive({{"same.txt", TextBytes("first")}, {"SAME.txt", TextBytes("second")}}), "dup.dat");
  EXPECT_EQ(archive.ReadEntry("same.txt"), TextBytes("second"));
  EXPECT_EQ(archive.IndexOf("same.txt"), 1);
}

// The companion's name differs from the archive's only in case and extension. With the same bytes
// in both files, the read succeeds whichever file the directory is taken from.
TEST(Archive, DirectoryInACompanionFile) {
  TempFolder folder;
  const Bytes archive_bytes = BuildArchive({{"a.txt", TextBytes("from main")}}, 101);
  // The companion holds the same directory; offsets point into the main file.
  folder.Write("data.dat", archive_bytes);
  folder.Write("DATA.EXT", archive_bytes);
  TVrFileCollection archive;
  archive.LoadFromFile(folder.File("data.dat"));
  EXPECT_EQ(archive.ReadEntry("a.txt"), TextBytes("from main"));
}

// The layout is the program bytes, then the archive, then a trailer holding the archive's start
// offset as a 32-bit value followed by the mark "kx".
TEST(Archive, AppendedToAnExecutable) {
  TempFolder folder;
  Bytes program = TextBytes("MZ pretend program bytes");
  const auto start = static_cast<std::int32_t>(program.size());
  const Bytes archive_bytes = BuildArchive({{"kest.kpb", TextBytes("appended")}});
  program.insert(program.end(), archive_bytes.begin(), archive_bytes.end());
  ByteWriter trailer;
  trailer.I32(start);
  trailer.Raw(std::string_view("kx"));
  program.insert(program.end(), trailer.Data().begin(), trailer.Data().end());
  folder.Write("Game.EXE", program);

  TVrFileCollection archive;
  archive.LoadFromFile(folder.File("Game.EXE"));
  EXPECT_EQ(archive.ReadEntry("kest.kpb"), TextBytes("appended"));
  // OpenRange covers the stored bytes, so its size is that of the deflated text, not the eight
  // plain characters of "appended".
  EXPECT_EQ(archive.OpenRange("kest.kpb")->Size(), static_cast<std::int64_t>(DeflateZlib(TextBytes("appended")).size()));
}

// A path that does not exist loads as zero entries, with that path plus a trailing slash as the
// base folder. Reading any name then throws a KestError whose text begins with the name and a
// colon.
TEST(Archive, AMissingFileIsAnEmptyArchiveOnThatFolder) {
  TVrFileCollection archive;
  archive.LoadFromFile("/nonexistent/kest/folder");
  EXPECT_EQ(archive.Count(), 0u);
  EXPECT_EQ(archive.BaseFolder(), "/nonexistent/kest/folder/");
  try {
    archive.ReadEntry("x.txt");
    FAIL();
  } catch (const KestError& error) {
    EXPECT_EQ(std::string(error.what()), "x.txt:\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
  }
}

// The base folder is the archive's own folder. A loose file there named like an entry, here in
// lower case against an upper-case entry, is read in place of the archived bytes.
TEST(Archive, RealFileInItsFolderWinsOverTheEntry) {
  TempFolder folder;
  folder.Write("save.dat", BuildArchive({{"STATUSSAVEDATA", TextBytes("archived")}}));
  folder.Write("statussavedata", TextBytes("real"));
  TVrFileCollection archive;
  archive.LoadFromFile(folder.File("save.dat"));
  EXPECT_EQ(archive.ReadEntry("STATUSSAVEDATA"), TextBytes("real"));
}

// Entries added from the base folder carry a file time stamp; the memory entry's is zero. The test
// expects mem.bin to be deflated even though its 100 bytes are random, so the rule about too
// little gain is only checked here on files from disk.
TEST(Archive, WriterChoosesCompressionByKindAndGain) {
  TempFolder folder;
  folder.Write("title.ogg", CountingBytes(3000));          // sound: already compressed
  folder.Write("text.txt", CountingBytes(3000));           // compresses well
  folder.Write("noise.bin", RandomBytes(3000, 7));         // would not shrink by a tenth
  folder.Write("noext", CountingBytes(3000));              // no extension matches the list
  TVrFileCollection collection;
  collection.SetBaseFolder(folder.Path().string() + "/");
  for (const char* name : {"title.ogg", "text.txt", "noise.bin", "noext"}) collection.AddEntry(name);
  auto& memory = collection.AddMemoryEntry("mem.bin");
  const Bytes noise = RandomBytes(100, 9);
  memory.Data->Write(noise.data(), 100);

  TVxBigMemoryStream out;
  ASSERT_TRUE(collection.WriteArchive(out));
  TVrFileCollection archive;
  archive.LoadFromMemory(out.Memory().Data(), "written.dat");
  struct { const char* name; bool stored; } expected[] = {
      {"title.ogg", true}, {"text.txt", false}, {"noise.bin", true}, {"noext", true}, {"mem.bin", false}};
  for (auto e : expected) {
    SCOPED_TRACE(e.name);
    const TVrFile* entry = archive.Find(e.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Stored, e.stored);
    // This compares two bools: the time stamp is zero for mem.bin and non-zero for each of the
    // four files from disk.
    EXPECT_NE(entry->TimeStamp == 0, std::string(e.name) != "mem.bin");
  }
  EXPECT_EQ(archive.ReadEntry("noise.bin"), RandomBytes(3000, 7));
  EXPECT_EQ(archive.ReadEntry("mem.bin"), noise);
}

// An archive loaded from memory is written again after one entry is deleted and one is added. The
// kept entry must come across from the archive's own buffer.
TEST(Archive, RewritingCopiesEntriesFromItsOwnSource) {
  TVrFileCollection archive;
  archive.LoadFromMemory(BuildArchive({{"keep.txt", TextBytes("kept")}, {"drop.txt", TextBytes("x")}}), "save.dat");
  archive.DeleteEntry("drop.txt");
  archive.AddMemoryEntry("new.txt").Data->Write("new", 3);
  TVxBigMemoryStream out;
  ASSERT_TRUE(archive.WriteArchive(out));
  TVrFileCollection again;
  again.LoadFromMemory(out.Memory().Data(), "save.dat");
  EXPECT_EQ(again.ReadEntry("keep.txt"), TextBytes("kept"));
  EXPECT_EQ(again.ReadEntry("new.txt"), TextBytes("new"));
  EXPECT_EQ(again.IndexOf("drop.txt"), -1);
  // Copied as stored, neither inflated nor compressed again, with the checksum that held.
  const TVrFile& kept = *again.Find("keep.txt");
  const TVrFile& original = *archive.Find("keep.txt");
  EXPECT_EQ(again.ReadStoredBytes(kept), archive.ReadStoredBytes(original));
  EXPECT_EQ(kept.Checksum, original.Checksum);
  EXPECT_EQ(kept.ChecksumOfUncompressed, original.ChecksumOfUncompressed);
  // An archive without the flag takes the checksum of what it writes.
  TVxBigMemoryStream old_form;
  ASSERT_TRUE(again.WriteArchive(old_form, {.version = 101}));
  TVrFileCollection old;
  old.LoadFromMemory(old_form.Memory().Data(), "old.dat");
  // Crc32 is taken over ReadStoredBytes, which is the deflated form and not the text "kept".
  EXPECT_EQ(old.Find("keep.txt")->Checksum, Crc32(old.ReadStoredBytes(*old.Find("keep.txt"))));
  EXPECT_EQ(old.ReadEntry("keep.txt"), TextBytes("kept"));
}

// One malformed buffer, the label used in the trace, and a fragment that the FormatError text must
// contain besides the source name.
struct HostileCase {
  const char* name;
  Bytes bytes;
  const char* message;
};

// Runs the writer steps in order, so each case reads as its list of fields.
Bytes Hostile(std::initializer_list<std::function<void(ByteWriter&)>> parts) {
  ByteWriter out;
  for (const auto& part : parts) part(out);
  return out.Take();
}

TEST(Archive, HostileDirectoriesAreClearErrors) {
  const auto count = [](std::int32_t n) { return [n](ByteWriter& w) { w.I32(n); }; };
  const auto name = [](std::string_view text) { return [text](ByteWriter& w) { w.LString(text); }; };
  const auto offset = [](std::int32_t o) { return [o](ByteWriter& w) { w.I32(o); }; };
  // In "name past the end", the second count sits where the name's length goes and claims 1000
  // bytes. In "offset past the end", 17 = 4+5+8 is the true data start after the count, the name
  // "a" and two offsets, so only the end 5000 is wrong. In "decreasing offsets", two entries get
  // three offsets and the second goes back. "Truncated tables" stops before the second offset.
  const std::vector<HostileCase> cases = {
      {"negative count", Hostile({count(-1)}), "entry count -1"},
      {"huge count", Hostile({count(0x7FFFFFFF), name("a")}), "entry count 2147483647"},
      {"name past the end", Hostile({count(1), count(1000), offset(0), offset(0)}), "name of 1000 bytes"},
      {"decreasing offsets", Hostile({count(2), name("a"), name("b"), offset(10), offset(5), offset(20)}), "goes back"},
      {"offset past the end", Hostile({count(1), name("a"), offset(17), offset(5000)}), "past the end of the data"},
      {"truncated tables", Hostile({count(1), name("a"), offset(0)}), "needs 4 bytes"},
      {"unknown version", Hostile({[](ByteWriter& w) { w.Raw(std::string_view("vf")); }, count(103), count(0)}),
       "unknown archive version 103"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVrFileCollection archive;
    try {
      archive.LoadFromMemory(c.bytes, "hostile.dat");
      ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
      EXPECT_THAT(error.what(), HasSubstr("hostile.dat"));
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

// The loader must refuse each of three trailers with FormatError: a start of 1000 in a 14-byte
// file, a negative start, and a file with no "kx" mark at all. A missing file, by contrast, loads
// as an empty archive.
TEST(Archive, HostileExecutableTrailersAreClearErrors) {
  TempFolder folder;
  const auto trailer = [](std::int32_t start) {
    ByteWriter out;
    out.Raw(std::string_view("MZ......"));
    out.I32(start);
    out.Raw(std::string_view("kx"));
    return out.Take();
  };
  folder.Write("outside.exe", trailer(1000));
  folder.Write("negative.exe", trailer(-4));
  folder.Write("nomark.exe", TextBytes("MZ program without archive"));
  for (const char* file : {"outside.exe", "negative.exe", "nomark.exe"}) {
    SCOPED_TRACE(file);
    TVrFileCollection archive;
    EXPECT_THROW(archive.LoadFromFile(folder.File(file)), FormatError);
  }
}

// SetInflateLimit is called before loading and caps how large one entry may grow when inflated. A
// mebibyte of 'z' deflates small but goes past 64 KiB, 65536 bytes, when it is read.
TEST(Archive, DamagedAndOversizedEntriesAreClearErrors) {
  Bytes archive_bytes = BuildArchive({{"big.txt", Bytes(1 << 20, 'z')}, {"cut.txt", CountingBytes(4000)}}, 101);
  TVrFileCollection archive;
  archive.SetInflateLimit(64 * 1024);  // a tiny limit stands in for a zlib bomb
  archive.LoadFromMemory(archive_bytes, "bomb.dat");
  try {
    archive.ReadEntry("big.txt");
    FAIL() << "no error";
  } catch (const FormatError& error) {
    EXPECT_THAT(error.what(), HasSubstr("inflates to more than 65536 bytes"));
    EXPECT_THAT(error.what(), HasSubstr("big.txt"));
  }
  // Damage the second entry's zlib data.
  const TVrFile& cut = *archive.Find("cut.txt");
  // Offset is where the entry is stored in the whole buffer. Flipping bytes 10 and 11 of its
  // stream damages the zlib data while the directory stays valid, and reading must then throw.
  archive_bytes[static_cast<std::size_t>(cut.Offset + 10)] ^= 0xFF;
  archive_bytes[static_cast<std::size_t>(cut.Offset + 11)] ^= 0xFF;
  TVrFileCollection damaged;
  damaged.LoadFromMemory(archive_bytes, "damaged.dat");
  EXPECT_THROW(damaged.ReadEntry("cut.txt"), FormatError);
}

// The 6,000,000-byte .ogg is stored raw, so its range holds the plain content: seeking to 1000 and
// reading 16 bytes gives CountingBytes from 1000. An unknown name gives a null range, and an empty
// entry reads as no bytes.
TEST(Archive, RangesCoverStoredBytesOnly) {
  TVrFileCollection archive;
  archive.LoadFromMemory(BuildArchive({{"a.ogg", CountingBytes(6'000'000)}, {"e", {}}}), "media.dat");
  const TVrFile& entry = *archive.Find("a.ogg");
  EXPECT_TRUE(entry.Stored);  // 5 MiB and more is stored raw
  auto range = archive.OpenRange("a.ogg");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->Size(), 6'000'000);
  Bytes head(16);
  range->Seek(1000, SeekOrigin::Begin);
  EXPECT_EQ(range->Read(head.data(), 16), 16);
  EXPECT_EQ(head, CountingBytes(16, 1000));
  EXPECT_EQ(archive.OpenRange("missing"), nullptr);
  EXPECT_EQ(archive.ReadEntry("e"), Bytes{});
}

}  // namespace
}  // namespace kest
