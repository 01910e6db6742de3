// kestplayer --audit: a whole title packed into "game.dat" (a small one, and the demo) is reported
// present and supported; a copy with a picture removed, an entry damaged, a page of an unknown command type and a
// second archive that is no archive at all is reported with each fault and exit status 1.

#include <gmock/gmock.h>

#include <filesystem>
#include <random>

#include "e2e_support.h"
#include "platform/png_writer.h"
#include "support/archive_builder.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

Bytes SmallPng(std::uint8_t shade) {
  std::vector<std::uint8_t> pixels(8 * 8 * 4, shade);
  return platform::EncodePng({pixels.data(), 8 * 4, {8, 8}});
}

class AuditRun : public TitleRun {
 protected:
  // The compiled title's files, pictures and a block of noise that does not compress (so that its
  // stored bytes can be found in the archive and damaged).
  std::vector<FileSpec> TitleFiles() {
    WriteTitle({{"start.kss",
                 "ImgNew PR_NAME: \"a\", PR_SOURCE: \"a.png\"\n"
                 "ImgNew PR_NAME: \"b\", PR_SOURCE: \"pics\\\\b.png\"\n"
                 "Calc n = StrToIntDef(\"7\", 0) + @TickCount\n"}});
    WriteFile("src/project.kest", "title \"Audit\"\nscreen 64 48\nstart-page \"start.ksb\"\nvar int n = 0\n");
    Compile();
    std::vector<FileSpec> files;
    for (const char* name : {"kest.kpb", "start.ksb"})
      files.push_back({name, TextBytes(ReadText(folder_.File(std::string("game/") + name)))});
    files.push_back({"a.png", SmallPng(0x40)});
    files.push_back({"pics\\b.png", SmallPng(0x80)});
    std::mt19937 random(5);
    Bytes noise(4096);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    files.push_back({"noise.bin", noise});
    return files;
  }

  ProgramRun Audit(const std::vector<FileSpec>& files, std::int32_t version, bool json,
                   const std::string& folder = "packed") {
    std::filesystem::create_directories(folder_.File(folder));
    WriteBinary(folder + "/game.dat", BuildArchive(files, version));
    std::vector<std::string> argv = {KESTPLAYER_BINARY, "--audit", folder_.File(folder)};
    if (json) argv.push_back("--json");
    return RunProgram(argv, folder_.Path());
  }

  void WriteBinary(const std::string& name, const Bytes& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(AuditRun, AWholeTitleIsPresentAndSupportedAndItsFingerprintIgnoresThePacking) {
  const std::vector<FileSpec> files = TitleFiles();
  const ProgramRun text = Audit(files, 102, false);
  ASSERT_EQ(text.status, 0) << text.out << text.err;
  EXPECT_THAT(text.out, HasSubstr("Title: Audit"));
  EXPECT_THAT(text.out, HasSubstr("game.dat: "));
  EXPECT_THAT(text.out, HasSubstr("version 102, 5 entries, SHA-256 "));
  EXPECT_THAT(text.out, HasSubstr("start.ksb: version 110, 3 commands"));
  EXPECT_THAT(text.out, HasSubstr("Functions (1): StrToIntDef x1"));
  EXPECT_THAT(text.out, HasSubstr("System variables (1): @TickCount x1"));
  EXPECT_THAT(text.out, HasSubstr("pics\\b.png (picture): in game.dat, png picture, 8 x 8"));
  EXPECT_THAT(text.out, HasSubstr("Everything is present and supported."));
  EXPECT_EQ(text.err, "");  // no terminal: no progress line

  // The same files packed in another version: another archive, the same fingerprint.
  const auto fingerprint_of = [](const std::string& out) {
    const std::size_t at = out.find("\"fingerprint\": \"");
    return at == std::string::npos ? std::string() : out.substr(at + 16, 64);
  };
  const ProgramRun v102 = Audit(files, 102, true, "v102");
  const ProgramRun v101 = Audit(files, 101, true, "v101");
  ASSERT_EQ(v101.status, 0) << v101.out;
  EXPECT_EQ(fingerprint_of(v101.out).size(), 64u);
  EXPECT_EQ(fingerprint_of(v101.out), fingerprint_of(v102.out));
  EXPECT_THAT(v101.out, HasSubstr("\"problems\": []"));
}

TEST_F(AuditRun, APictureRemovedAnEntryDamagedAndAnUnknownCommandAreEachNamed) {
  std::vector<FileSpec> files = TitleFiles();
  std::erase_if(files, [](const FileSpec& file) { return file.name == "pics\\b.png"; });
  // A page whose first command has a type outside the table.
  Bytes bad = files[1].content;
  const auto read32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bad[at] | bad[at + 1] << 8 | bad[at + 2] << 16 | bad[at + 3] << 24);
  };
  const std::size_t sets = read32(5), set_bytes = read32(9);
  bad.at(4 + 1 + 4 + 4 + sets * set_bytes + 4) = 0x7E;
  files.push_back({"bad.ksb", bad});
  Bytes archive = BuildArchive(files, 102);
  // Damage the noise where it lies stored in the archive.
  const Bytes& noise = files[2].name == "noise.bin" ? files[2].content : files[3].content;
  const auto found = std::search(archive.begin(), archive.end(), noise.begin() + 100, noise.begin() + 132);
  ASSERT_NE(found, archive.end());
  *(found + 7) ^= 0xFF;
  std::filesystem::create_directories(folder_.File("broken"));
  WriteBinary("broken/game.dat", archive);
  WriteFile("broken/extra.dat", "no archive at all");

  const ProgramRun run = RunProgram({KESTPLAYER_BINARY, "--audit", folder_.File("broken")}, folder_.Path());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("pics\\b.png: missing"));
  EXPECT_THAT(run.out, HasSubstr("game.dat: noise.bin: damaged: "));
  EXPECT_THAT(run.out, HasSubstr("bad.ksb: 不正なコマンド"));  // the player's own message for it
  EXPECT_THAT(run.out, HasSubstr("extra.dat: the archive cannot be read"));
  EXPECT_THAT(run.out, Not(HasSubstr("Everything is present")));
}

TEST_F(AuditRun, AGameDatThatIsNoArchiveIsReportedAndTheLooseFilesAreStillRead) {
  TitleFiles();  // compiles the title into game/
  WriteFile("game/game.dat", "no archive at all, just words");
  const ProgramRun run = RunProgram({KESTPLAYER_BINARY, "--audit", folder_.File("game")}, folder_.Path());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.out, HasSubstr("game.dat: the archive cannot be read"));
  EXPECT_THAT(run.out, HasSubstr("start.ksb: version 110, 3 commands"));
  EXPECT_THAT(run.out, HasSubstr("a.png: missing"));
}

// The demo as it ships, packed into "game.dat": every page loads, every command, function and
// system variable is supported, every file the pages name is there and decodes (the movie up to
// its first picture). The same title with a movie that is no movie names it and fails.
TEST_F(AuditRun, TheDemoPackedIsPresentAndSupportedAndABrokenMovieIsNamed) {
  const auto pack_and_audit = [&](const std::string& source, const std::string& folder) {
    std::filesystem::create_directories(folder_.File(folder));
    const ProgramRun pack = RunProgram({KEST_BINARY, "pack", source, "-o", folder_.File(folder + "/game.dat")}, folder_.Path());
    EXPECT_EQ(pack.status, 0) << pack.err;
    return RunProgram({KESTPLAYER_BINARY, "--audit", folder_.File(folder)}, folder_.Path());
  };
  const ProgramRun demo = pack_and_audit(KEST_DEMO_FOLDER, "demo");
  EXPECT_EQ(demo.status, 0) << demo.out << demo.err;
  EXPECT_THAT(demo.out, HasSubstr("Everything is present and supported."));
  EXPECT_THAT(demo.out, HasSubstr("start.ksb: version 110"));
  EXPECT_THAT(demo.out, HasSubstr("room.mpg (movie): in game.dat, movie, 160 x 120, "));
  EXPECT_THAT(demo.out, HasSubstr("theme.ogg (sound): in game.dat, ogg, 44100 Hz, 2 channels"));
  EXPECT_THAT(demo.out, HasSubstr("misaki.zel (picture): in game.dat, zel picture, 220 x 400"));

  std::filesystem::copy(KEST_DEMO_FOLDER, folder_.File("copy"), std::filesystem::copy_options::recursive);
  WriteFile("copy/room.mpg", "not a movie");
  const ProgramRun broken = pack_and_audit(folder_.File("copy"), "broken");
  EXPECT_EQ(broken.status, 1) << broken.out;
  EXPECT_THAT(broken.out, HasSubstr("1 problem:\n  room.mpg: "));
}

TEST_F(AuditRun, BadCommandLinesAreRefused) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{KESTPLAYER_BINARY, "--audit"}, {KESTPLAYER_BINARY, "--json", folder_.File("x")}}) {
    const ProgramRun run = RunProgram(argv, folder_.Path());
    EXPECT_EQ(run.status, 2) << run.err;
  }
  const ProgramRun missing = RunProgram({KESTPLAYER_BINARY, "--audit", folder_.File("nowhere")}, folder_.Path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("nowhere"));
}

}  // namespace
}  // namespace kest::testing
