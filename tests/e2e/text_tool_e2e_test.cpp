// kest text through the real binary: a title compiled from source, listed in its three forms,
// and a packed title with a damaged page and a message whose markup stops the parse.

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/byte_writer.h"
#include "core/cp932.h"
#include "e2e_support.h"
#include "text/glyph_stream.h"
#include "text/vx_word.h"
#include "vfs/archive.h"

namespace kest::testing {
namespace {

// "Banana" sorts before "apple" byte by byte, after it when case is ignored. In the source,
// \" is a quote, \n the stored CR LF, \t a tab and \\ one backslash; the markup's own "\\"
// (two stored backslashes) shows one. 表 and ソ end in the byte 0x5C, which is no backslash.
constexpr char kApplePage[] = R"(# the apple page
Calc count = 2
TextIns "<RUBY VALUE=\"かんじ\">漢字</RUBY>の<A HREF=\"next.ksb\">リンク</A>です\n<B>二行目</B>", box: "mes"

TextIns "残り<VAR NAME=\"count + 1\">個<BR>表示\\\\ソース", box: name, wait: TRUE
)";
constexpr char kBananaPage[] = R"(TextIns "一\t二<IMG SRC=face.png><EVENT VALUE=shake>三", box: "mes"
)";

// The markup's elements as a stored glyph stream of `version`, written as a source string's
// \xNN escapes.
std::string GlyphStreamSource(std::string_view utf8_markup, std::int32_t version) {
  TVxWord word;
  word.ParseMarkupSource(cp932::FromUtf8(utf8_markup), 0);
  ByteWriter out;
  SaveGlyphStream(word, out, version);
  std::string escaped;
  for (const std::uint8_t byte : out.Data()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    escaped += hex;
  }
  return escaped;
}

// Banana's page with two stored glyph streams after its markup: the newest form, which keeps a
// VAR's text, and an old one, which keeps only its compiled form.
std::string BananaPage() {
  return std::string(kBananaPage) + "TextIns \"" +
         GlyphStreamSource("残り<VAR NAME=count><B>個</B><BR>\\\\次<RUBY VALUE=x>字</RUBY>", kGlyphNewestVersion) +
         "\", box: \"mes\"\nTextIns \"" + GlyphStreamSource("古い<VAR NAME=count>形", kGlyphVarTextVersion - 1) +
         "\", box: \"mes\"\n";
}

class TextTool : public TitleRun {
 protected:
  void WriteSource(const std::map<std::string, std::string>& pages) {
    WriteFile("src/project.kest", "title \"T\"\nscreen 640 480\nstart-page \"start.ksb\"\n");
    WriteFile("src/start.kss", "Calc x = 1\n");
    for (const auto& [name, text] : pages) WriteFile("src/" + name, text);
  }
  ProgramRun Text(const std::string& title, const std::string& option = "") {
    std::vector<std::string> argv = {KEST_BINARY, "text", folder_.File(title)};
    if (!option.empty()) argv.push_back(option);
    return RunProgram(argv, folder_.Path());
  }
};

TEST_F(TextTool, ListsEveryMessageInThreeForms) {
  WriteSource({{"apple.kss", kApplePage}, {"Banana.kss", BananaPage()}});
  Compile();

  const ProgramRun markup = Text("game");
  EXPECT_EQ(markup.status, 0) << markup.err;
  EXPECT_EQ(markup.err, "");
  EXPECT_EQ(markup.out,
            "apple.ksb(3) #1: <RUBY VALUE=\"かんじ\">漢字</RUBY>の<A HREF=\"next.ksb\">リンク</A>です\\r\\n<B>二行目</B>\n"
            "apple.ksb(5) #2: 残り<VAR NAME=\"count + 1\">個<BR>表示\\\\\\\\ソース\n"
            "Banana.ksb(1) #0: 一\\t二<IMG SRC=face.png><EVENT VALUE=shake>三\n"
            "Banana.ksb(2) #1: (glyph stream) [残り{count}個\\n\\\\次字]\n"
            "Banana.ksb(3) #2: (glyph stream) [古い{}形]\n");

  const ProgramRun plain = Text("game", "--plain");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "apple.ksb(3) #1: 漢字のリンクです 二行目\n"
            "apple.ksb(5) #2: 残り{count + 1}個\\n表示\\\\ソース\n"
            "Banana.ksb(1) #0: 一二三\n"
            "Banana.ksb(2) #1: 残り{count}個\\n\\\\次字\n"
            "Banana.ksb(3) #2: 古い{}形\n");

  const ProgramRun json = Text("game", "--json");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"page\": \"apple.ksb\", \"line\": 3, \"command\": 1, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"<RUBY VALUE=\\\"かんじ\\\">漢字</RUBY>の<A HREF=\\\"next.ksb\\\">リンク</A>です\\r\\n<B>二行目</B>\", "
            "\"plain\": \"漢字のリンクです 二行目\"}\n"
            "{\"page\": \"apple.ksb\", \"line\": 5, \"command\": 2, \"box\": \"name\", \"text\": "
            "\"残り<VAR NAME=\\\"count + 1\\\">個<BR>表示\\\\\\\\ソース\", \"plain\": \"残り{count + 1}個\\n表示\\\\ソース\"}\n"
            "{\"page\": \"Banana.ksb\", \"line\": 1, \"command\": 0, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"一\\t二<IMG SRC=face.png><EVENT VALUE=shake>三\", \"plain\": \"一二三\"}\n"
            "{\"page\": \"Banana.ksb\", \"line\": 2, \"command\": 1, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"(glyph stream) [残り{count}個\\n\\\\次字]\", \"plain\": \"残り{count}個\\n\\\\次字\"}\n"
            "{\"page\": \"Banana.ksb\", \"line\": 3, \"command\": 2, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"(glyph stream) [古い{}形]\", \"plain\": \"古い{}形\"}\n");

  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"text"}, {"text", "game", "game"}, {"text", "game", "--json", "--plain"},
        {"text", "game", "--markup"}}) {
    std::vector<std::string> argv = {KEST_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    const ProgramRun run = RunProgram(argv, folder_.Path());
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(options) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr("usage: kest text")) << ::testing::PrintToString(options);
  }
}

// The demo's messages, in both forms, against the files kept beside this test. When the demo's
// text changes, write them again with `kest text DEMO_TITLE > demo_text.txt` and
// `kest text DEMO_TITLE --json > demo_text.jsonl` and read the difference.
TEST_F(TextTool, TheDemoListsItsMessagesAsTheGoldenFilesSay) {
  for (const auto& [option, golden] : {std::pair<std::string, std::string>{"", "demo_text.txt"},
                                       {"--json", "demo_text.jsonl"}}) {
    std::vector<std::string> argv = {KEST_BINARY, "text", KEST_DEMO_FOLDER};
    if (!option.empty()) argv.push_back(option);
    const ProgramRun run = RunProgram(argv, folder_.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ReadText((std::filesystem::path(KEST_E2E_GOLDEN) / golden).string())) << golden;
  }
}

// Overwrites an entry's stored bytes in the archive file, so that neither inflating nor reading
// them as a page can succeed.
void DamageEntry(const std::string& archive_path, const std::string& name) {
  TVrFileCollection archive;
  archive.LoadFromFile(archive_path);
  const TVrFile* entry = archive.Find(name);
  ASSERT_NE(entry, nullptr) << name;
  ASSERT_GT(entry->Size, 4);
  std::fstream file(archive_path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(entry->Offset);
  const std::string garbage(static_cast<std::size_t>(entry->Size), '\xFF');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  ASSERT_TRUE(file.good());
}

TEST_F(TextTool, ADamagedPageAndBrokenMarkupAreReportedAndTheRestListed) {
  // The third message is a glyph stream cut short after its header.
  WriteSource({{"good.kss", "TextIns \"前<A>後\", box: \"mes\"\nTextIns \"済み\", box: \"mes\"\n"
                            "TextIns \"VxWord102\\x01\\x02\", box: \"mes\"\n"},
               {"bad.kss", "TextIns \"失われた\", box: \"mes\"\n"}});
  const ProgramRun packed =
      RunProgram({KEST_BINARY, "compile", folder_.File("src"), "--pack", folder_.File("game.dat")}, folder_.Path());
  ASSERT_EQ(packed.status, 0) << packed.err;
  DamageEntry(folder_.File("game.dat"), "bad.ksb");

  const std::string parse_error = "kest text: good.ksb(1) #0: offset 2: <A>タグにHREF値がありません";
  struct Case {
    std::string option, out;
  } cases[] = {
      {"", "good.ksb(1) #0: 前<A>後\ngood.ksb(2) #1: 済み\ngood.ksb(3) #2: (glyph stream) []\n"},
      {"--plain", "good.ksb(1) #0: 前\ngood.ksb(2) #1: 済み\ngood.ksb(3) #2: \n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Text("game.dat", c.option);
    EXPECT_EQ(run.status, 1) << c.option;
    EXPECT_EQ(run.out, c.out) << c.option;
    const std::vector<std::string> errors = SplitLines(run.err);
    ASSERT_EQ(errors.size(), 3u) << run.err;
    EXPECT_THAT(errors[0], ::testing::StartsWith("kest text: ")) << c.option;
    EXPECT_THAT(errors[0], ::testing::HasSubstr("bad.ksb")) << c.option;
    EXPECT_EQ(errors[1], parse_error) << c.option;
    EXPECT_THAT(errors[2], ::testing::StartsWith("kest text: good.ksb(3) #2: ")) << c.option;
  }
}

}  // namespace
}  // namespace kest::testing
