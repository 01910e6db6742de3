/*
 * Tests the script's built-in functions for strings, numbers, file names, arrays and variables by
 * evaluating expressions through Engine::Eval and comparing the text result. Expected texts are
 * written in UTF-8 and converted with Sjis. Byte-wise functions such as Length, Copy and Pos count
 * the two bytes of a double-byte character separately, while their J-prefixed forms count
 * characters. Several cases check that a trail byte equal to a backslash is never matched, split
 * or replaced. A call that fails returns std::nullopt and leaves its message in last_error.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "expression_support.h"
#include "params/param_values.h"

namespace kest {
namespace {

using testing::Engine;
using testing::Sjis;

struct Case {
  const char* text;  // UTF-8
  const char* result;
};

// The expected value is always wrapped as a success, so only calls that must succeed belong here;
// failures are checked on their own against std::nullopt.
void ExpectResults(Engine& e, std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(e.Eval(c.text), std::optional<std::string>(Sjis(c.result))) << c.text;
}

TEST(StringFunctions, CountBytesOrCharacters) {
  Engine e;
  // Positions are 1-based: Copy from 3 starts at "c". Copy treats start 0 like 1 and gives "abc",
  // but JCopy counts position 0 as one of its three and gives "ab". Pos returns 0 when the text is
  // not found. The fourth StringReplace argument replaces every match and the fifth ignores case.
  // "$10" is read as hex, giving 16.
  ExpectResults(e, {
      {R"(IntToStr(-5, 3))", "-005"},
      {R"(IntToStr(42))", "42"},
      {R"(IntToHex(255, 4))", "00FF"},
      {R"(IntToHex(-1, 2))", "FFFFFFFF"},
      {R"(Length("表a"))", "3"},
      {R"(JLength("表a"))", "2"},
      {R"(Copy("abcdef", 0, 3))", "abc"},
      {R"(Copy("abcdef", 3))", "cdef"},
      {R"(Copy("abcdef", 7, 1))", ""},
      {R"(Copy("abcdef", 2, -1))", ""},
      {R"(JCopy("abcdef", 0, 3))", "ab"},
      {R"(JCopy("abcdef", 1, 0))", ""},
      {R"(JCopy("表ソーx", 2, 2))", "ソー"},
      {R"(JCopy("表ソーx", 3))", "ーx"},
      {R"(CompareStr("abc", "abd"))", "-1"},
      {R"(CompareStr("abc", "ab"))", "1"},
      {R"(CompareText("ABC", "abc"))", "0"},
      {R"(Pos("", "abc"))", "0"},
      {R"(Pos("c", "abc"))", "3"},
      {R"(Pos("\\", "表"))", "2"},         // byte-wise: finds the trail byte
      {R"(JPos("\\", "表\\"))", "2"},      // character-wise: only where characters start
      {R"(JPos("x", "表ソ"))", "0"},
      {"Trim(\"\tab \")", "ab"},
      {"Trim(\"　abc\t\")", "　abc"},
      {"JTrim(\"　abc\t\")", "abc\t"},
      {"JTrim(\" 　 \")", ""},
      {R"(LowerCase("AbC表"))", "abc表"},
      {R"(UpperCase("abc"))", "ABC"},
      {R"(StringOfChar("ab", 3))", "ababab"},
      {R"(StringOfChar("ab", 0))", ""},
      {R"(StringReplace("a-b-c", "-", "+"))", "a+b-c"},
      {R"(StringReplace("a-b-c", "-", "+", TRUE))", "a+b+c"},
      {R"(StringReplace("ABab", "ab", "x", TRUE, TRUE))", "xx"},
      {R"(StringReplace("表", "\\", "/", TRUE))", "表"},  // a trail byte is never replaced alone
      {R"(AddDelimiter(",", "a"))", "a,"},
      {R"(AddDelimiter(",", ""))", ""},
      {R"(StrToIntDef("$10", 5))", "16"},
      {R"(StrToIntDef("x y", 5))", "5"},
      {R"(StrToFloatDef(" 1.5 ", 0))", "1.5"},
      {R"(StrToFloatDef("?", 2.5))", "2.5"},
  });
  // FixStr drops a lead byte left dangling at the end.
  EXPECT_EQ(e.EvalRaw("FixStr(\"ab\x82\")"), "ab");
  // A complete lead and trail pair at the end is kept.
  EXPECT_EQ(e.EvalRaw("FixStr(\"a\x82\xA0\")"), "a\x82\xA0");
  // Unlike Pos, which returns 0 for an empty needle, JPos fails on one.
  EXPECT_EQ(e.Eval(R"(JPos("", "abc"))"), std::nullopt);
  EXPECT_EQ(e.Eval(R"(StringOfChar("ab", 100000000))"), std::nullopt);  // capped, not gigabytes
}

TEST(StringFunctions, EditVariablesInPlaceButNeverTheCompiledLiterals) {
  Engine e;
  TCustomParam& s = e.Var("s", PT_STR);
  const struct {
    const char* before;
    const char* text;
    const char* after;
  } cases[] = {
      {"abcdef", "Delete(s, 2, 2)", "adef"},
      {"abcdef", "Delete(s, 0, 2)", "abcdef"},
      {"abcdef", "Delete(s, 3)", "ab"},
      {"abcdef", "Delete(s, 9, 1)", "abcdef"},
      {"表ソーx", "JDelete(s, 0, 2)", "ーx"},
      {"表ソーx", "JDelete(s, 5, 1)", "表ソーx"},
      {"abc", "Insert(\"X\", s, 2)", "aXbc"},
      {"abc", "Insert(\"X\", s, 0)", "Xabc"},
      {"abc", "Insert(\"X\", s, 9)", "abcX"},
      {"表ソ", "JInsert(\"X\", s, 2)", "表Xソ"},
      {"表ソ", "JInsert(\"X\", s, 3)", "表ソX"},
  };
  // The same variable is reset before each case, so every case starts from its own text.
  for (const auto& c : cases) {
    s.SetStr(Sjis(c.before));
    // Only the effect on s is checked: Delete from 0 or past the end leaves s unchanged, while
    // Insert puts text at the nearer end.
    e.Eval(c.text);
    EXPECT_EQ(s.AsStr(), Sjis(c.after)) << c.text;
  }
  // A literal argument is changed only in a scratch copy: the next run sees the same literal.
  auto parser = testing::Load(testing::CompileRecord("Delete(56, 1, 1)"));
  parser->Execute(e.store, e.functions);
  parser->Execute(e.store, e.functions);
  // After two runs the literal still reads 56, so neither run's Delete wrote into the compiled
  // operand.
  EXPECT_EQ((*parser)[0].operands[0]->AsInt(), 56);
}

TEST(NumberFunctions, ComputeInTheirTypes) {
  Engine e;
  // Int truncates toward zero and wraps to 32 bits: 3000000000 - 4294967296 = -1294967296.
  ExpectResults(e, {
      {"Not(0)", "TRUE"},
      {"Int(-2.9)", "-2"},
      {"Int(3000000000.0)", "-1294967296"},
      {"Float(3) / 2", "1.5"},
      {"Abs(-4)", "4"},
      {"Fabs(-0.5)", "0.5"},
      {"Min(3, -1)", "-1"},
      {"Max(3, -1)", "3"},
      {"Fmin(0.5, 0.25)", "0.25"},
      {"Fmax(0.5, 0.25)", "0.5"},
      {"Hypot(3, 4)", "5"},
      {"Sin(0)", "0"},
      {"Random(0)", "0"},
  });
  // ArcTan2(1, 0) is pi / 2, so doubled it must print as pi.
  EXPECT_EQ(e.Eval("ArcTan2(1, 0) * 2"), FloatToText(std::numbers::pi_v<long double>));
  // Random follows its own generator: seed * 134775813 + 1, then the upper half of n * seed.
  e.functions.SetRandomSeed(1);
  const std::uint32_t next = 1u * 134775813u + 1u;
  // With next = 134775814, 100 x next = 13477581400, and shifted right 32 that gives 3.
  EXPECT_EQ(e.Eval("Random(100)"), std::to_string((100ull * next) >> 32));
  // Each call leaves the new seed behind for the next one.
  EXPECT_EQ(e.functions.RandomSeed(), next);
}

TEST(FileNameFunctions, TreatBackslashAndColonAsDelimiters) {
  Engine e;
  // ":" ends a path just as "\" does, so "c:a.txt" gives "a.txt". ChangeFileExt appends when there
  // is no extension, and AddBackSlash on an empty text gives a lone "\".
  ExpectResults(e, {
      {R"(ExtractFilePath("c:\\dir\\a.txt"))", "c:\\dir\\"},
      {R"(ExtractFilePath("a.txt"))", ""},
      {R"(ExtractFileName("c:\\dir\\a.txt"))", "a.txt"},
      {R"(ExtractFileName("c:a.txt"))", "a.txt"},
      {R"(ExtractFileExt("dir.x\\a.txt"))", ".txt"},
      {R"(ExtractFileExt("dir.x\\a"))", ""},
      {R"(ExtractFileName("表\\ソ.txt"))", "ソ.txt"},   // 表's trail byte is no delimiter
      {R"(ExtractFilePath("表"))", ""},
      {R"(IsPathDelimiter("a\\", 2))", "TRUE"},
      {R"(IsPathDelimiter("表", 2))", "FALSE"},
      {R"(AddBackSlash("dir"))", "dir\\"},
      {R"(AddBackSlash("dir\\"))", "dir\\"},
      {R"(AddBackSlash("表"))", "表\\"},
      {R"(AddBackSlash(""))", "\\"},
      {R"(ChangeFileExt("a.txt", ".bmp"))", "a.bmp"},
      {R"(ChangeFileExt("a", ".bmp"))", "a.bmp"},
      {R"(IsDelimiter(",;", "a;b", 2))", "TRUE"},
      {R"(IsDelimiter("\\", "表", 2))", "FALSE"},
  });
}

TEST(ArrayFunctions, ShapeFillSplitAndMove) {
  Engine e;
  TCustomParam& a = e.Var("a", PT_INT);
  // Dimension index 0 reports the last size given (5) and index 1 the first (3). An index past the
  // dimensions reports 1.
  e.Eval("SetArray(a, 3, 5)");
  ExpectResults(e, {{"GetArraySize(a, 0)", "5"}, {"GetArraySize(a, 1)", "3"}, {"GetArraySize(a)", "15"},
                    {"GetArraySize(a, 7)", "1"}});
  e.Eval("FillMem(a, 7)");
  // Index 14 is the last of the 3 x 5 = 15 elements.
  EXPECT_EQ(a.GetIntAt(14), 7);

  EXPECT_EQ(e.Eval("GetArraySize(3)"), std::nullopt);
  EXPECT_EQ(e.last_error, Sjis("GetArraySize:変数が見つかりません"));
  EXPECT_EQ(e.Eval("SetArray(a, 3, 0)"), std::nullopt);
  EXPECT_EQ(e.last_error, Sjis("配列の要素数[3,0]が不正です"));

  TCustomParam& list = e.Var("list", PT_STR);
  // The empty field between the commas is kept, but the trailing comma adds no element, so there
  // are 3.
  e.Eval(R"(StringToArray("a,,b,", list, ","))");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetStrAt(1), "");
  EXPECT_EQ(list.GetStrAt(2), "b");
  // Without a delimiter argument the text is split at line breaks.
  e.Eval(R"(StringToArray("x\ny\n", list))");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetStrAt(1), "y");
  e.Eval(R"(StringToArray("", list))");
  EXPECT_TRUE(list.Dims().empty());
  EXPECT_EQ(list.AsStr(), "");
  e.Eval(R"(StringToArray("表ソ,x", list, "\\"))");  // trail bytes equal to "\" do not split
  EXPECT_EQ(list.Count(), 1);

  e.Var("b", PT_STR);
  e.Eval(R"(StringToArray("9,10,x", b, ","))");
  EXPECT_EQ(e.Eval(R"(ArrayToString(b, "/"))"), "9/10/x");
  EXPECT_EQ(e.Eval(R"(IndexOfStr(b, "X"))"), "-1");
  // FALSE makes the match ignore case, finding "x" at index 2. With the fourth argument TRUE, "0"
  // matches inside "10" at index 1.
  EXPECT_EQ(e.Eval(R"(IndexOfStr(b, "X", FALSE))"), "2");
  EXPECT_EQ(e.Eval(R"(IndexOfStr(b, "0", TRUE, TRUE))"), "1");
  e.Eval("SortStr(b)");
  // The sort compares text, so "10" comes before "9".
  EXPECT_EQ(e.Eval(R"(ArrayToString(b, "/"))"), "10/9/x");

  TCustomParam& c = e.Var("c", PT_INT);
  e.Eval("SetArray(c, 2)");
  c.SetIntAt(0, 1);
  c.SetIntAt(1, 2);
  // The integer array takes b's three texts after its own two elements and returns the new count,
  // 5.
  EXPECT_EQ(e.Eval("AddArray(c, b)"), "5");
  EXPECT_EQ(c.GetIntAt(2), 10);  // b's texts converted into integers
  // The array is inserted into itself at index 1. Its five elements 1, 2, 10, 9, ... become 1, 1,
  // 2, 10, 9, ..., 2, ..., so index 6 holds 2.
  EXPECT_EQ(e.Eval("InsertArray(c, 1, c)"), "10");
  EXPECT_EQ(c.GetIntAt(0), 1);
  EXPECT_EQ(c.GetIntAt(6), 2);
  // Deleting 5 elements from index 1 restores the earlier five, returning the count.
  EXPECT_EQ(e.Eval("DeleteArray(c, 1, 5)"), "5");
  EXPECT_EQ(c.GetIntAt(1), 2);
  // A negative count deletes nothing.
  EXPECT_EQ(e.Eval("DeleteArray(c, 0, -1)"), "5");
  EXPECT_EQ(c.Count(), 5);

  TCustomParam& one = e.Var("one", PT_INT);
  e.Eval("SetArray(one, 1)");
  // Deleting the only element fails and leaves the count at 1.
  EXPECT_EQ(e.Eval("DeleteArray(one, 0, 1)"), std::nullopt);
  EXPECT_EQ(one.Count(), 1);
  TCustomParam& grid = e.Var("grid", PT_INT);
  e.Eval("SetArray(grid, 2, 2)");
  // Adding to the 2 x 2 array leaves its count at 4.
  EXPECT_EQ(e.Eval("AddArray(grid, c)"), "4");
  EXPECT_EQ(grid.Count(), 4);

  // CopyArray gives one the grid's 2 x 2 shape.
  EXPECT_EQ(e.Eval("CopyArray(one, grid)"), "TRUE");
  EXPECT_EQ(one.Dims(), (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(e.Eval("CopyMem(one, list)"), std::nullopt);
  EXPECT_EQ(e.last_error, Sjis("CopyMem:変数の型があいません"));
}

TEST(VariableFunctions, ExistenceTypesAndTemp) {
  Engine e;
  e.Var("x", PT_FLOAT);
  // Variable names match regardless of case. AssignTemp fails for an unknown name. Calc returns
  // TRUE even when it assigns to an undeclared name.
  ExpectResults(e, {{"VarExists(\"X\")", "TRUE"}, {"VarExists(\"y\")", "FALSE"}, {"GetVarType(x)", "2"},
                    {"GetVarType(\"s\")", "4"}, {"AssignTemp(\"y\")", "FALSE"}, {"AssignTemp(\"x\")", "TRUE"},
                    {"Calc(\"x = 3\")", "TRUE"}, {"Calc(\"undeclared = 3\")", "TRUE"}});
  EXPECT_EQ(e.store.Values().temp_name, "x");
  EXPECT_EQ(e.Get("x").AsFloat(), 3.0L);
  EXPECT_EQ(e.Eval("Calc(\"   \")"), "");  // blank text: nothing runs, the result stays empty
}

}  // namespace
}  // namespace kest
