// The source forms of region and menu files: compiled, dumped and compiled again to the same bytes,
// and their errors at file, line and column.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "images/prev_menu_file.h"
#include "images/region_file.h"
#include "source/choice_source.h"
#include "source/title_source.h"
#include "support/temp_folder.h"

namespace kest::source {
namespace {

using ::testing::HasSubstr;
using kest::testing::TempFolder;

// Both the round-trip test and the title test use this source, so its four shape lines are the
// four regions they check. The line starting with # and the trailing comment make no region. The
// ellipse's numbers come back from the compiled file exactly as written.
constexpr std::string_view kRegions =
    "# a room\n"
    "rectangle \"door\" 10 10 20 40\n"
    "ellipse \"window\" 60 5 40 20   # swapped corners are kept as written\n"
    "polygon \"lamp\" 50,0 79,90 2,35 97,35 21,90\n"
    "polygon 9 \"\xE7\xAA\x93\" 0,0 1,0\n";  // another kind byte, a Japanese name, too few points

// A version-103 menu with two buttons, where each indented line is a setting of the button above
// it. The first button has an empty name, which ButtonDisplayName shows as Button00 for index 0.
// The backslashes doubled in the C++ literal reach the source as an escaped backslash, and the
// compiler reads that back as a single one.
constexpr std::string_view kMenu =
    "version 103\n"
    "size 320 200\n"
    "button \"\"\n"
    "  at 10 20\n"
    "  normal \"a.zel\"\n"
    "  capture-mask 1\n"
    "  disabled-hover \"..\\\\d.zel\"\n"
    "  enter-preview \"pv.kmt\"\n"
    "  preview-at 200 30\n"
    "button \"Start\"\n"
    "  at 10 60\n"
    "  cursor \"hand.cur\"\n";

// The source is compiled, the bytes are read back, and the regions are dumped and compiled again.
// Equal bytes show that the dump keeps every field, including the kind byte 9 and the CP932 form
// of the UTF-8 name.
TEST(ChoiceSource, RegionsCompileDumpAndCompileAgain) {
  SourceErrors errors;
  const Bytes bytes = CompileRegionSource(kRegions, "room.regions", errors);
  ASSERT_TRUE(errors.Empty()) << errors.All().front().what();
  const RegionFile file = ReadRegionFile(bytes, "room");
  ASSERT_EQ(file.regions.size(), 4u);
  EXPECT_EQ(file.regions[1].region.Corners(), (Rect{60, 5, 40, 20}));
  EXPECT_EQ(file.regions[3].name, "\x91\x8B");  // CP932
  EXPECT_EQ(file.regions[3].kind, 9);
  const std::string dumped = DumpRegionSource(file.regions);
  EXPECT_EQ(CompileRegionSource(dumped, "again.regions", errors), bytes);
  EXPECT_TRUE(errors.Empty()) << errors.All().front().what() << "\n" << dumped;
}

// The same round trip for menus. ReadPrevMenuFile reports problems in its error string rather than
// through SourceErrors, so that string must be empty before any button is inspected.
TEST(ChoiceSource, MenusCompileDumpAndCompileAgain) {
  SourceErrors errors;
  const Bytes bytes = CompilePrevMenuSource(kMenu, "m.prevmenu", errors);
  ASSERT_TRUE(errors.Empty()) << errors.All().front().what();
  const PrevMenuRead read = ReadPrevMenuFile(bytes, "m");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.menu.buttons.size(), 2u);
  EXPECT_EQ(read.menu.buttons[0].disabled_hover, "..\\d.zel");
  EXPECT_EQ(read.menu.buttons[0].capture_mask, 1);
  EXPECT_EQ(ButtonDisplayName(read.menu.buttons[0], 0), "Button00");
  EXPECT_EQ(read.menu.buttons[1].cursor, "hand.cur");
  EXPECT_EQ(CompilePrevMenuSource(DumpPrevMenuSource(read.menu), "again.prevmenu", errors), bytes);
  EXPECT_TRUE(errors.Empty());
}

// Each case has one bad line, and exactly one error must be collected. Its text must hold the
// file, the line and the 1-based column of the offending token, plus a fragment of the message. In
// the polygon case, column 17 is where "3;4" starts; in the kind and ellipse cases, column 9 is
// the token after the keyword.
TEST(ChoiceSource, ErrorsNameFileLineAndColumn) {
  struct Case {
    bool regions;
    const char* source;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {true, "rectangle \"a\" 1 2 3\n", "r.regions:1:1:", "expected rectangle \"NAME\""},
      {true, "circle \"a\" 1 2 3 4\n", "r.regions:1:1:", "expected rectangle, ellipse or polygon"},
      {true, "polygon \"a\" 1,2 3;4\n", "r.regions:1:17:", "expected a point"},
      {true, "polygon 1 \"a\" 1,2\n", "r.regions:1:9:", "from 2 to 255"},
      {true, "ellipse a 1 2 3 4\n", "r.regions:1:9:", "expected a quoted string"},
      {false, "at 1 2\n", "m.prevmenu:1:1:", "belongs to a button"},
      {false, "version 101\nbutton \"a\"\n  disabled-hover \"x\"\n", "m.prevmenu:3:3:", "stored from version 103"},
      {false, "version 104\n", "m.prevmenu:1:9:", "from 0 to 103"},
      {false, "button \"a\"\n  colour 3\n", "m.prevmenu:2:3:", "unknown setting 'colour'"},
      {false, "button \"a\"\nversion 102\n", "m.prevmenu:2:1:", "before the buttons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SourceErrors errors;
    if (c.regions) CompileRegionSource(c.source, "r.regions", errors);
    else CompilePrevMenuSource(c.source, "m.prevmenu", errors);
    // The assertion ends the case before All()[0] is read when nothing was collected.
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_THAT(errors.All()[0].what(), HasSubstr(c.where));
    EXPECT_THAT(errors.All()[0].what(), HasSubstr(c.message));
  }
}

// In a title: "X.regions" and "X.prevmenu" become "X"; a title's dump gives menu files back as
// source (region files have no signature and stay as they are), and kest dump prints either.
TEST(ChoiceSource, TitlesCompileThemAndDumpMenusBack) {
  // Builds a minimal project in a temporary folder and compiles it. It then checks that both
  // choice files land under out without their source suffix. Finally it dumps out into src2 and
  // compiles that into out2.
  TempFolder work;
  const auto write = [&](const std::string& name, std::string_view text) { work.Write(name, Bytes(text.begin(), text.end())); };
  write("src/project.kest", "title \"T\"\nstart-page \"start.ksb\"\n");
  write("src/start.kss", "Wait 1\n");
  write("src/pics/room.regions", kRegions);
  write("src/menu/main.pmn.prevmenu", kMenu);
  const CompileReport report = CompileTitle({.source_folder = work.File("src"), .output_folder = work.File("out")});
  EXPECT_EQ(report.choice_files, 2u);
  const Bytes regions = TempFolder::ReadPath(work.File("out/pics/room"));
  const Bytes menu = TempFolder::ReadPath(work.File("out/menu/main.pmn"));
  EXPECT_EQ(ReadRegionFile(regions, "room").regions.size(), 4u);
  EXPECT_EQ(ReadPrevMenuFile(menu, "main.pmn").menu.buttons.size(), 2u);

  const DumpReport dumped = DumpTitle(work.File("out"), work.File("src2"));
  EXPECT_EQ(dumped.choice_files, 1u);
  EXPECT_THAT(dumped.warnings, ::testing::IsEmpty());
  // The second compile must give both files byte for byte as before, so the menu's dump loses
  // nothing. The region file does the same even though it was not dumped as source.
  CompileTitle({.source_folder = work.File("src2"), .output_folder = work.File("out2")});
  EXPECT_EQ(TempFolder::ReadPath(work.File("out2/menu/main.pmn")), menu);
  EXPECT_EQ(TempFolder::ReadPath(work.File("out2/pics/room")), regions);

  EXPECT_EQ(DumpFile(work.File("out/menu/main.pmn")), DumpPrevMenuSource(ReadPrevMenuFile(menu, "m").menu));
  EXPECT_THAT(DumpRegionFile(work.File("out/pics/room")), HasSubstr("polygon \"lamp\" 50,0 79,90"));
  // Four 0xFF bytes make a signed 32-bit count of -1. The expected message places the error at
  // offset 4, just past that count.
  work.Write("bad", Bytes{0xFF, 0xFF, 0xFF, 0xFF});
  try {
    DumpRegionFile(work.File("bad"));
    ADD_FAILURE() << "no error";
  } catch (const KestError& error) {
    EXPECT_THAT(ErrorText(error), HasSubstr("offset 4: region count: negative count -1"));
  }
}

}  // namespace
}  // namespace kest::source
