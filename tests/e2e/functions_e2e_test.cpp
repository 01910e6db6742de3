// Every built-in function and system variable in a real run: each of the 142 functions called
// once with valid arguments and each of the 49 system variables read, none failing; then the
// edge cases of dates, captures, addresses and the font lists as a title sees them.

#include <gmock/gmock.h>

#include <cstdio>

#include "e2e_support.h"
#include "params/function_table.h"
#include "params/system_vars.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One call per function, by number, with arguments that are valid where the run stands.
constexpr const char* kCalls[kFunctionCount] = {
    "IntToStr(5)", "IntToHex(255, 2)", "GetProp(\"box\", 3)", "SetProp(\"box\", 3, 10)", "GetArraySize(arr)",
    "Length(\"abc\")", "JLength(\"abc\")", "Copy(\"abc\", 1, 2)", "JCopy(\"abc\", 1, 2)", "Delete(s, 1, 1)",
    "JDelete(s, 1, 1)", "Insert(\"x\", s, 1)", "JInsert(\"x\", s, 1)", "CompareStr(\"a\", \"b\")",
    "CompareText(\"a\", \"A\")", "Pos(\"b\", \"abc\")", "JPos(\"b\", \"abc\")", "Trim(\" a \")", "JTrim(\" a \")",
    "Exists(\"box\")", "Not(TRUE)", "SetArray(arr, 3)", "FillMem(arr, 1)", "CopyMem(arr, arr2)",
    "GetCheck(\"box\", 0)", "SetCheck(\"box\", 0, TRUE)", "Random(10)", "GetSaveCaption(1)", "ArrayToString(arr)",
    "StringToArray(\"a,b\", sa, \",\")", "IndexOfStr(sa, \"a\")", "SortStr(sa)", "ListCompo(sa)",
    "ToClientX(\"box\", 5)", "ToClientY(\"box\", 5)", "ToScreenX(\"box\", 5)", "ToScreenY(\"box\", 5)", "Int(2.5)",
    "Float(2)", "Sin(1.0)", "Cos(1.0)", "Tan(1.0)", "ArcSin(0.5)", "ArcCos(0.5)", "ArcTan(0.5)", "ArcTan2(1, 0)",
    "Hypot(3, 4)", "IndexOfMenu(\"box\", \"x\")", "Abs(-3)", "Fabs(-2.5)", "VarExists(\"s\")",
    "EncodeDate(2000, 1, 1)", "EncodeTime(1, 2, 3)", "DecodeDate(36526.0, i, j, k)", "DecodeTime(0.5, i, j, k)",
    "GetYear(36526.0)", "GetMonth(36526.0)", "GetDay(36526.0)", "GetHour(0.75)", "GetMin(0.75)", "GetSec(0.75)",
    "GetWeek(0.0)", "GetWeekStr(0.0)", "GetWeekJStr(0.0)", "FixStr(\"ab\")", "GetDisplayMode(0, i, j, k, l)",
    "AddArray(arr, arr2)", "InsertArray(arr, 0, arr2)", "DeleteArray(arr, 0, 1)", "InPrimary(\"box\")",
    "CopyArray(arr2, arr)", "FileExists(\"lines.txt\")", "LoadTextFile(sa, \"lines.txt\")", "LowerCase(\"A\")",
    "UpperCase(\"a\")", "ExtractFilePath(\"a\\\\b.txt\")", "ExtractFileName(\"a\\\\b.txt\")",
    "ExtractFileExt(\"a\\\\b.txt\")", "IsPathDelimiter(\"a\\\\b\", 2)", "AddBackSlash(\"a\")",
    "ChangeFileExt(\"a.txt\", \".doc\")", "IsDelimiter(\",\", \"a,b\", 2)", "StringOfChar(\"a\", 3)",
    "StringReplace(\"abc\", \"b\", \"x\")", "AssignTemp(\"s\")", "HanToZen(\"a\")", "ZenToHan(\"ａ\")",
    "DBCreateTable(\"t\", FALSE)", "DBSetActive(\"t\")", "DBAddField(\"n\", 1)", "DBSetRecNo(-1)", "DBInsert(5)",
    "DBDelete()", "DBGetInt(\"n\")", "DBSetInt(\"n\", 1)", "DBGetFloat(\"n\")", "DBSetFloat(\"n\", 2.0)",
    "DBGetBool(\"n\")", "DBSetBool(\"n\", TRUE)", "DBGetStr(\"n\")", "DBSetStr(\"n\", \"3\")", "DBRecordCount()",
    "DBFindFirst()", "DBFindLast()", "DBFindNext()", "DBFindPrior()", "DBLocate(\"n\", 3)",
    "DBLoadTsvFile(\"shelf.tsv\")", "DBDirectGetInt(\"t\", \"n\", 3, FALSE, FALSE, \"n\", 0)",
    "DBDirectSetInt(\"t\", \"n\", 3, FALSE, FALSE, \"n\", 4)", "DBDirectGetFloat(\"t\", \"n\", 4, FALSE, FALSE, \"n\", 0)",
    "DBDirectSetFloat(\"t\", \"n\", 4, FALSE, FALSE, \"n\", 5)", "DBDirectGetBool(\"t\", \"n\", 5, FALSE, FALSE, \"n\", FALSE)",
    "DBDirectSetBool(\"t\", \"n\", 5, FALSE, FALSE, \"n\", TRUE)", "DBDirectGetStr(\"t\", \"n\", 1, FALSE, FALSE, \"n\", \"\")",
    "DBDirectSetStr(\"t\", \"n\", 1, FALSE, FALSE, \"n\", \"6\")", "DBCopyTable(\"u\")", "DBDeleteTable(\"u\")",
    "DBInsertTable(\"t\")", "DBCopy(\"t\")", "DBClearTable()", "DBSort(\"n\", FALSE)", "DBGetActive()",
    "DBGetRecNo()", "DBClearRecord()", "SetWallPaper(\"a.zel\", 0)", "Min(1, 2)", "Max(1, 2)", "Fmin(1.5, 2)",
    "Fmax(1.5, 2)", "GetVarType(s)", "GetEnabled(\"box\", 0)", "SetEnabled(\"box\", 0, TRUE)",
    "AddDelimiter(\",\", \"a\")", "ListSaveCaption(sa)", "OpenUrl(\"https://example.invalid/\")", "Calc(\"1 + 1\")",
    "SaveScreen(\"mem:shot.zel\")", "StrToIntDef(\"5\", 0)", "StrToFloatDef(\"1.5\", 0)", "GetVisible(\"box\", 0)",
    "SetVisible(\"box\", 0, TRUE)",
};

// Pads the index to three digits, so 61 becomes "f061" as the checks below spell it, and every
// name has the same width up to 999.
std::string Number(std::size_t n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03zu", n);
  return text;
}

// TitleRun with the two data files that the calls to FileExists, LoadTextFile and DBLoadTsvFile
// read.
class FunctionsRun : public TitleRun {
 protected:
  void WriteFiles() {
    // Two lines, each ended by CR LF, for LoadTextFile to split into sa.
    WriteFile("src/lines.txt", "one\r\ntwo\r\n");
    // A header row naming two fields, a string of width 8 and an int, then one record, for
    // DBLoadTsvFile.
    WriteFile("src/shelf.tsv", "name string 8\tcount int\r\npencil\t3\r\n");
  }
};

// Builds one page from the call table, with a variable for each result, runs it and checks that no
// variable is left at its "~" marker.
TEST_F(FunctionsRun, EveryFunctionAndSystemVariableAnswers) {
  // The variables hold the arguments the calls in kCalls name. Table u is made first so that
  // DBCopyTable("u") and DBDeleteTable("u") find one.
  std::string page =
      "BoxNew PR_NAME: \"box\", PR_LEFT: 10, PR_TOP: 10, PR_WIDTH: 20, PR_HEIGHT: 20, PR_COLOR: 255\n"
      "VarNew arr, type: int, value: 0\n"
      "VarNew arr2, type: int, value: 7\n"
      "VarNew sa, type: str, value: \"\"\n"
      "VarNew s, type: str, value: \"hello\"\n"
      "VarNew i, type: int, value: 0\n"
      "VarNew j, type: int, value: 0\n"
      "VarNew k, type: int, value: 0\n"
      "VarNew l, type: int, value: 0\n"
      "Calc DBCreateTable(\"u\", FALSE)\n";
  // Each result goes into a variable that holds "~" until then: a call that fails leaves it.
  for (std::size_t n = 0; n < kFunctionCount; ++n) {
    page += "VarNew f" + Number(n) + ", type: str, value: \"~\"\n";
    // Each call runs in table order, so later calls see the state that earlier ones left: the
    // table t, the active record and the filled arrays.
    page += "Calc f" + Number(n) + " = " + kCalls[n] + "\n";
  }
  // The names come from kSystemVariables, so any variable added to that table is read here with no
  // edit to the test.
  for (std::size_t n = 0; n < kSystemVariableCount; ++n) {
    page += "VarNew v" + Number(n) + ", type: str, value: \"~\"\n";
    page += "Calc v" + Number(n) + " = " + std::string(kSystemVariables[n].name) + "\n";
  }
  WriteTitle({{"start.kss", page}});
  WriteFiles();
  Compile();
  // The page has no Wait, so three frames are enough for every Calc line to run.
  const ProgramRun run = Play({"--frames", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A function that reports itself unavailable would leave this text on stderr even if its
  // variable changed.
  EXPECT_THAT(run.err, Not(HasSubstr("not available")));
  const auto variables = Variables();
  for (std::size_t n = 0; n < kFunctionCount; ++n) {
    const auto found = variables.find("f" + Number(n));
    // Stops at the first missing variable, so the next line never dereferences end().
    ASSERT_NE(found, variables.end()) << n;
    EXPECT_NE(found->second.value, "~") << n << " " << kFunctions[n].name << ": " << kCalls[n];
  }
  // at() throws if a system variable's result variable was never made, which also fails the test.
  for (std::size_t n = 0; n < kSystemVariableCount; ++n)
    EXPECT_NE(variables.at("v" + Number(n)).value, "~") << kSystemVariables[n].name;
  // A few answers: the dates, the copied file's lines, the table from the file.
  EXPECT_EQ(variables.at("f061").value, "7");
  // Day 0.0 falls on a Saturday: f061 (GetWeek) gives 7, f062 its English name and f063 the
  // Japanese one.
  EXPECT_EQ(variables.at("f062").value, "Saturday");
  EXPECT_EQ(variables.at("f063").value, "土");
  // GetYear of serial 36526.0, the same value DecodeDate is given.
  EXPECT_EQ(variables.at("f055").value, "2000");
  // f072 is LoadTextFile and f107 is DBLoadTsvFile, so both files were read.
  EXPECT_EQ(variables.at("f072").value, "TRUE");
  EXPECT_EQ(variables.at("f107").value, "TRUE");
  // HanToZen turns the half-width "a" into its full-width form.
  EXPECT_EQ(variables.at("f085").value, "ａ");
  // f125 is SetWallPaper. It returns FALSE and, as the next check requires, leaves a message on
  // stderr.
  EXPECT_EQ(variables.at("f125").value, "FALSE");
  // f137 is the SaveScreen call into a "mem:" name.
  EXPECT_EQ(variables.at("f137").value, "TRUE");
  EXPECT_THAT(run.err, HasSubstr("SetWallPaper"));
}

// Checks screen captures into memory and to a file, which web addresses OpenUrl passes on, the
// virtual tick, and the font lists.
TEST_F(FunctionsRun, CapturesAddressesAndFontsAsATitleSeesThem) {
  // bmp starts at TRUE and mem at FALSE, so each check below sees a value that SaveScreen itself
  // wrote.
  WriteTitle({{"start.kss",
               "VarNew bmp, type: bool, value: TRUE\n"
               "VarNew mem, type: bool, value: FALSE\n"
               "VarNew seen, type: bool, value: FALSE\n"
               "VarNew width, type: int, value: 0\n"
               "VarNew fonts, type: str, value: \"\"\n"
               "VarNew fixed, type: str, value: \"\"\n"
               "VarNew tick, type: int, value: -1\n"
               "BoxNew PR_NAME: \"back\", PR_WIDTH: 640, PR_HEIGHT: 480, PR_COLOR: 0x00FF00\n"
               "Calc bmp = SaveScreen(\"shot.bmp\")\n"
               "Calc mem = SaveScreen(\"mem:x.zel\", 100, 50)\n"
               "Calc seen = FileExists(\"mem:x.zel\")\n"
               "ImgNew PR_NAME: \"again\", PR_SOURCE: \"mem:x.zel\"\n"
               "GetProp \"again\", PR_WIDTH, width\n"
               "Calc OpenUrl(\"HTTP://example.invalid/upper\")\n"
               "Calc OpenUrl(\"httpd.exe\")\n"
               "Calc OpenUrl(\"http://example.invalid/ok\")\n"
               "Calc fonts = @Fonts\n"
               "Calc fixed = @FixedFonts\n"
               "Wait time: 48\n"
               "Calc tick = @PCTickCount\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  // SaveScreen to a .bmp name returns FALSE, and the next check on the game folder shows no file
  // was written.
  EXPECT_EQ(Value("bmp"), "FALSE");
  EXPECT_EQ(Value("mem"), "TRUE");
  EXPECT_EQ(Value("seen"), "TRUE");
  // The width of 100 passed to SaveScreen comes back through the image that was loaded from the
  // same "mem:" name.
  EXPECT_EQ(Value("width"), "100");  // the picture reader read the capture
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "game" / "shot.bmp"));
  // Only the lower-case web address reached the desktop (headless: one line).
  EXPECT_THAT(run.err, HasSubstr("http://example.invalid/ok"));
  // Neither the upper-case scheme nor the bare file name reached stderr, so only the lower-case
  // address was passed on.
  EXPECT_THAT(run.err, Not(HasSubstr("upper")));
  EXPECT_THAT(run.err, Not(HasSubstr("httpd.exe")));
  // The virtual tick: the frames before the read.
  EXPECT_EQ(Value("tick"), "64");
  // The font lists of this machine, with the IPA faces scripts/install-deps installs.
  const std::string fonts = Value("fonts"), fixed = Value("fixed");
  // Skips only after the captures, the addresses and the tick have been checked, so those results
  // still count on a machine without these fonts.
  if (fonts.find("IPAゴシック") == std::string::npos) GTEST_SKIP() << "the IPA fonts are not installed";
  EXPECT_THAT(fonts, HasSubstr("IPA Pゴシック"));
  // The proportional face must not appear in the list of fixed-pitch fonts.
  EXPECT_THAT(fonts, HasSubstr("ＭＳ ゴシック"));
  EXPECT_THAT(fixed, HasSubstr("IPAゴシック"));
  EXPECT_THAT(fixed, Not(HasSubstr("IPA Pゴシック")));
  // A CR LF after every name but the last (the dump writes them as \r\n).
  EXPECT_THAT(fonts, HasSubstr("\\r\\n"));
  // The dump shows CR LF as the characters backslash, r, backslash, n, so a list that ends with no
  // separator does not end in "\\n".
  EXPECT_FALSE(fonts.ends_with("\\n"));
}

// Kept off the network, a title's addresses open nothing.
TEST_F(FunctionsRun, WithoutTheNetworkOpenUrlOpensNothing) {
  // The same address that reached stderr in the headless run above.
  WriteTitle({{"start.kss", "Calc OpenUrl(\"http://example.invalid/ok\")\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "2", "--no-network"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With --no-network, not even the headless line for the address is written.
  EXPECT_THAT(run.err, Not(HasSubstr("example.invalid")));
}

}  // namespace
}  // namespace kest::testing
