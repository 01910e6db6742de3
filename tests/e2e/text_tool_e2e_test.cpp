// kest text through the real binary: a title compiled from source, listed in its three forms,
// and a packed title with a damaged page and a message whose markup stops the parse.

#include <gmock/gmock.h>

#include <fstream>

#include "e2e_support.h"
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
TextIns "VxWord001\x01\x02", box: "mes"
)";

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
  WriteSource({{"apple.kss", kApplePage}, {"Banana.kss", kBananaPage}});
  Compile();

  const ProgramRun markup = Text("game");
  EXPECT_EQ(markup.status, 0) << markup.err;
  EXPECT_EQ(markup.err, "");
  EXPECT_EQ(markup.out,
            "apple.ksb(3) #1: <RUBY VALUE=\"かんじ\">漢字</RUBY>の<A HREF=\"next.ksb\">リンク</A>です\\r\\n<B>二行目</B>\n"
            "apple.ksb(5) #2: 残り<VAR NAME=\"count + 1\">個<BR>表示\\\\\\\\ソース\n"
            "Banana.ksb(1) #0: 一\\t二<IMG SRC=face.png><EVENT VALUE=shake>三\n"
            "Banana.ksb(2) #1: (glyph stream)\n");

  const ProgramRun plain = Text("game", "--plain");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "apple.ksb(3) #1: 漢字のリンクです 二行目\n"
            "apple.ksb(5) #2: 残り{count + 1}個\\n表示\\\\ソース\n"
            "Banana.ksb(1) #0: 一二三\n"
            "Banana.ksb(2) #1: (glyph stream)\n");

  const ProgramRun json = Text("game", "--json");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"page\": \"apple.ksb\", \"line\": 3, \"command\": 1, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"<RUBY VALUE=\\\"かんじ\\\">漢字</RUBY>の<A HREF=\\\"next.ksb\\\">リンク</A>です\\u000d\\u000a<B>二行目</B>\", "
            "\"plain\": \"漢字のリンクです 二行目\"}\n"
            "{\"page\": \"apple.ksb\", \"line\": 5, \"command\": 2, \"box\": \"name\", \"text\": "
            "\"残り<VAR NAME=\\\"count + 1\\\">個<BR>表示\\\\\\\\ソース\", \"plain\": \"残り{count + 1}個\\u000a表示\\\\ソース\"}\n"
            "{\"page\": \"Banana.ksb\", \"line\": 1, \"command\": 0, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"一\\u0009二<IMG SRC=face.png><EVENT VALUE=shake>三\", \"plain\": \"一二三\"}\n"
            "{\"page\": \"Banana.ksb\", \"line\": 2, \"command\": 1, \"box\": \"\\\"mes\\\"\", \"text\": "
            "\"(glyph stream)\", \"plain\": \"(glyph stream)\"}\n");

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
  WriteSource({{"good.kss", "TextIns \"前<A>後\", box: \"mes\"\nTextIns \"済み\", box: \"mes\"\n"},
               {"bad.kss", "TextIns \"失われた\", box: \"mes\"\n"}});
  const ProgramRun packed =
      RunProgram({KEST_BINARY, "compile", folder_.File("src"), "--pack", folder_.File("game.dat")}, folder_.Path());
  ASSERT_EQ(packed.status, 0) << packed.err;
  DamageEntry(folder_.File("game.dat"), "bad.ksb");

  const std::string parse_error = "kest text: good.ksb(1) #0: offset 2: <A>タグにHREF値がありません";
  struct Case {
    std::string option, out;
  } cases[] = {
      {"", "good.ksb(1) #0: 前<A>後\ngood.ksb(2) #1: 済み\n"},
      {"--plain", "good.ksb(1) #0: 前\ngood.ksb(2) #1: 済み\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Text("game.dat", c.option);
    EXPECT_EQ(run.status, 1) << c.option;
    EXPECT_EQ(run.out, c.out) << c.option;
    const std::vector<std::string> errors = SplitLines(run.err);
    ASSERT_EQ(errors.size(), 2u) << run.err;
    EXPECT_THAT(errors[0], ::testing::StartsWith("kest text: ")) << c.option;
    EXPECT_THAT(errors[0], ::testing::HasSubstr("bad.ksb")) << c.option;
    EXPECT_EQ(errors[1], parse_error) << c.option;
  }
}

}  // namespace
}  // namespace kest::testing
