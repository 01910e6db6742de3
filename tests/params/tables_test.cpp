#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <map>

#include "core/byte_writer.h"
#include "expression_support.h"
#include "params/dbs/db_manager.h"
#include "params/text_lines.h"

namespace kest {
namespace {

using testing::Engine;
using testing::Sjis;

// A host that serves files from memory.
class FileHost final : public TFunctionHost {
 public:
  explicit FileHost(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<Bytes> ReadGameFile(const std::string& name) override {
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return Bytes(it->second.begin(), it->second.end());
  }

 private:
  std::map<std::string, std::string> files_;
};

struct Step {
  const char* text;  // UTF-8
  const char* result;
};

// Runs the steps in order on one engine, each expecting its result.
void RunSteps(Engine& e, std::initializer_list<Step> steps) {
  for (const Step& step : steps) EXPECT_EQ(e.Eval(step.text), std::optional(Sjis(step.result))) << step.text;
}

// The behaviours and edge cases of the table functions, one scenario per group.
TEST(TableFunctions, RecordsCellsAndMovement) {
  Engine e;
  RunSteps(e, {
      // Names are unique without regard to case; a refused name leaves the active table alone.
      {"DBCreateTable(\"Items\", FALSE)", "TRUE"},
      {"DBCreateTable(\"other\", FALSE)", "TRUE"},
      {"DBCreateTable(\"ITEMS\", FALSE)", "FALSE"},
      {"DBGetActive()", "other"},
      {"DBSetActive(\"items\")", "TRUE"},
      {"DBGetActive()", "Items"},
      {"DBAddField(\"name\", 4, 8)", "TRUE"},
      {"DBAddField(\"price\", 2)", "TRUE"},
      {"DBAddField(\"bad\", 5)", "FALSE"},
      {"DBAddField(\"minus\", 4, -1)", "FALSE"},  // the terminator would lie outside the field
      {"DBAddField(\"huge\", 4, 65536)", "FALSE"},
      // A string field of 8 keeps 8 bytes; reals round to integers, a half to the even one.
      {"DBInsert(\"abcdefghijkl\", 2.5)", "TRUE"},
      {"DBGetStr(\"NAME\")", "abcdefgh"},
      {"DBGetInt(\"price\")", "2"},
      {"DBInsert(\"b\", 3.5)", "TRUE"},
      {"DBGetInt(\"price\")", "4"},
      {"DBGetStr(\"price\")", "3.5"},
      {"DBSetStr(\"price\", \"x\")", "TRUE"},  // text that is no number writes 0
      {"DBGetFloat(\"price\")", "0"},
      {"DBSetInt(\"missing\", 1)", "FALSE"},
      {"DBInsert(\"c\", 1.0)", "TRUE"},
      {"DBRecordCount()", "3"},
      // Movement: past the last record nothing moves; below zero there is no current record.
      {"DBFindNext()", "FALSE"},
      {"DBGetRecNo()", "2"},
      {"DBSetRecNo(-5)", "TRUE"},
      {"DBGetRecNo()", "-1"},
      {"DBGetStr(\"name\")", ""},
      {"DBSetRecNo(3)", "FALSE"},
      {"DBGetRecNo()", "-1"},
      {"DBFindFirst()", "TRUE"},
      {"DBFindPrior()", "FALSE"},
      {"DBFindLast()", "TRUE"},
      // Deleting the last record makes the one before it current; the only one leaves none.
      {"DBDelete()", "TRUE"},
      {"DBGetRecNo()", "1"},
      {"DBGetStr(\"name\")", "b"},
      {"DBDelete()", "TRUE"},
      {"DBDelete()", "TRUE"},
      {"DBGetRecNo()", "-1"},
      {"DBDelete()", "FALSE"},
      {"DBRecordCount(\"nothing\")", "-1"},
      {"DBRecordCount(\"other\")", "0"},
      {"DBDeleteTable()", "TRUE"},
      {"DBGetActive()", ""},
      {"DBGetInt(\"price\")", "0"},
      {"DBFindFirst()", "FALSE"},
  });
}

TEST(TableFunctions, SelectSortAndCopy) {
  Engine e;
  RunSteps(e, {
      {"DBCreateTable(\"t\", FALSE)", "TRUE"},
      {"DBAddField(\"s\", 4, 20)", "TRUE"},
      {"DBAddField(\"n\", 1)", "TRUE"},
      {"DBInsert(\"cde\", 1)", "TRUE"},
      {"DBInsert(\"abcdefg\", 2)", "TRUE"},
      {"DBInsert(\"ABC\", 3)", "TRUE"},
      {"DBInsert(\"A\", 4)", "TRUE"},
      // A partial key finds cells inside its text: "cde" is in "abcdef", "abcdefg" is not.
      {"DBLocate(\"s\", \"abcdef\", FALSE, TRUE)", "TRUE"},
      {"DBGetInt(\"n\")", "1"},
      {"DBLocate(\"s\", \"abc\", TRUE)", "TRUE"},
      {"DBGetInt(\"n\")", "3"},
      {"DBLocate(\"s\", \"xxABCxx\", TRUE, TRUE)", "TRUE"},
      {"DBGetInt(\"n\")", "3"},
      // The cell "A" is not inside ア, whose second byte (0x83 0x41) is no character of its own.
      {"DBLocate(\"s\", \"ア\", FALSE, TRUE)", "FALSE"},
      {"DBLocate(\"nothing\", \"abc\")", "FALSE"},
      {"DBGetInt(\"n\")", "3"},
      {"DBLocate(\"n\", \"2\")", "TRUE"},
      {"DBGetStr(\"s\")", "abcdefg"},
      {"DBDirectGetInt(\"t\", \"s\", \"ABC\", FALSE, FALSE, \"n\", -1)", "3"},
      {"DBDirectGetInt(\"t\", \"s\", \"zzz\", FALSE, FALSE, \"n\", -1)", "-1"},
      {"DBDirectSetStr(\"t\", \"n\", 4, FALSE, FALSE, \"s\", \"イ\")", "TRUE"},
      {"DBDirectGetStr(\"t\", \"n\", 4, FALSE, FALSE, \"s\", \"\")", "イ"},
      // Sorting descending orders strings from the greatest down.
      {"DBSort(\"s\", TRUE)", "TRUE"},
      {"DBDirectGetInt(\"t\", \"n\", 4, FALSE, FALSE, \"n\", -1)", "4"},
      {"DBFindFirst()", "TRUE"},
      {"DBGetStr(\"s\")", "イ"},
      {"DBFindNext()", "TRUE"},
      {"DBGetStr(\"s\")", "cde"},
      {"DBFindLast()", "TRUE"},
      {"DBGetStr(\"s\")", "ABC"},
      // Copies: not onto the active table itself; a layout differing in case does not insert.
      {"DBCopyTable(\"t\")", "FALSE"},
      {"DBCreateTable(\"u\", FALSE)", "TRUE"},
      {"DBSetActive(\"t\")", "TRUE"},
      {"DBCopyTable(\"u\", \"n\", 2)", "TRUE"},
      {"DBRecordCount(\"u\")", "1"},
      {"DBInsertTable(\"u\")", "TRUE"},
      {"DBRecordCount()", "5"},
      {"DBInsertTable(\"t\")", "TRUE"},  // from itself: the records as they were before
      {"DBRecordCount()", "10"},
      {"DBCopy(\"t\")", "TRUE"},
      {"DBRecordCount()", "11"},
      {"DBCreateTable(\"v\", FALSE)", "TRUE"},
      {"DBAddField(\"S\", 4, 20)", "TRUE"},
      {"DBAddField(\"n\", 1)", "TRUE"},
      {"DBSetActive(\"t\")", "TRUE"},
      {"DBInsertTable(\"v\")", "FALSE"},
      {"DBCopy(\"v\")", "FALSE"},
      {"DBClearRecord(\"u\")", "TRUE"},
      {"DBRecordCount(\"u\")", "0"},
  });
}

TEST(TableFunctions, SelectWithSeveralKeysTakesArrays) {
  Engine e;
  TCustomParam& names = e.Var("names", PT_STR);
  TCustomParam& values = e.Var("values", PT_STR);
  const std::int32_t two[] = {2};
  names.SetDims(two);
  values.SetDims(two);
  names.SetStrAt(0, "kind");
  names.SetStrAt(1, "size");
  values.SetStrAt(0, "b");
  values.SetStrAt(1, "20");
  RunSteps(e, {
      {"DBCreateTable(\"t\", FALSE)", "TRUE"},
      {"DBAddField(\"kind\", 4, 4)", "TRUE"},
      {"DBAddField(\"size\", 1)", "TRUE"},
      {"DBInsert(\"a\", 20)", "TRUE"},
      {"DBInsert(\"b\", 10)", "TRUE"},
      {"DBInsert(\"b\", 20)", "TRUE"},
      {"DBSetRecNo(-1)", "TRUE"},
      {"DBLocate(names, values)", "TRUE"},
      {"DBGetRecNo()", "2"},
      // Two keys: kind ascending, then size descending.
      {"DBSort(names, values)", "TRUE"},  // "b" and "20" read as booleans: both false
  });
  names.SetStrAt(1, "size");
  e.Var("flags", PT_BOOL).SetDims(two);
  e.Get("flags").SetBoolAt(1, true);
  RunSteps(e, {{"DBSort(names, flags)", "TRUE"},
          {"DBFindFirst()", "TRUE"},
          {"DBGetStr(\"kind\")", "a"},
          {"DBFindNext()", "TRUE"},
          {"DBGetStr(\"kind\")", "b"},
          {"DBGetInt(\"size\")", "20"},
          {"DBFindNext()", "TRUE"},
          {"DBGetInt(\"size\")", "10"}});
}

TEST(TableFunctions, LoadTsvFiles) {
  Engine e;
  e.functions.SetHost(std::make_unique<FileHost>(std::map<std::string, std::string>{
      {"data.tsv", "id int\ttitle string 20\tflag bool\r\n7\ta\\nb\tTRUE\n\n8\tx\\\\y\\\"z\\q\n9"},
      {"noname.tsv", "id int\t\tflag bool\n1\t2\t3\n"},
      {"lead.tsv", "id int\tname string 4 \n1\t\x83\x09x\n"},
      {"minus.tsv", "s string -5\n1\n"},
      {"empty.tsv", ""},
  }));
  RunSteps(e, {
      {"DBLoadTsvFile(\"data.tsv\")", "FALSE"},  // no table yet
      {"DBCreateTable(\"t\", FALSE)", "TRUE"},
      {"DBLoadTsvFile(\"data.tsv\")", "TRUE"},
      {"DBRecordCount()", "3"},
      {"DBFindFirst()", "TRUE"},
      {"DBGetInt(\"id\")", "7"},
      {"DBGetBool(\"flag\")", "TRUE"},
      {"DBFindNext()", "TRUE"},
      {"DBGetStr(\"title\")", "x\\y\"z\\q"},
      {"DBFindNext()", "TRUE"},
      {"DBGetStr(\"title\")", ""},  // a short record leaves the other fields empty
      {"DBGetBool(\"flag\")", "FALSE"},
      {"DBLoadTsvFile(\"noname.tsv\")", "FALSE"},
      {"DBRecordCount()", "0"},
      {"DBAddField(\"x\", 1)", "TRUE"},
      {"DBLoadTsvFile(\"minus.tsv\")", "FALSE"},
      {"DBLoadTsvFile(\"empty.tsv\")", "FALSE"},
      {"DBLoadTsvFile(\"missing.tsv\")", "FALSE"},
      {R"(DBLoadTsvFile("..\\data.tsv"))", "FALSE"},
      {R"(DBLoadTsvFile("\\data.tsv"))", "FALSE"},
      {"DBLoadTsvFile(\"c:data.tsv\")", "FALSE"},
      {"DBLoadTsvFile(\"lead.tsv\")", "TRUE"},  // a tab after a lead byte is part of the character
      {"DBGetInt(\"id\")", "1"},
  });
  // The text "a\nb" became a CR LF between the two letters; the field holds 20 bytes and a zero.
  EXPECT_EQ(e.Eval("DBDirectGetStr(\"t\", \"id\", 1, FALSE, FALSE, \"name\", \"?\")"), "\x83\tx");
  ASSERT_TRUE(e.Eval("DBLoadTsvFile(\"data.tsv\")"));
  EXPECT_EQ(e.Eval("DBDirectGetStr(\"t\", \"id\", 7, FALSE, FALSE, \"title\", \"\")"), "a\r\nb");
  TDBTable& table = *e.functions.Tables().Active();
  ASSERT_EQ(table.Fields().Count(), 3);
  EXPECT_EQ(table.Fields().At(1).Size, 21);
  EXPECT_EQ(table.Fields().At(2).FieldType, PT_BOOL);
  ASSERT_TRUE(e.Eval("DBLoadTsvFile(\"noname.tsv\")"));
  EXPECT_EQ(table.Fields().Count(), 0);  // a failed header leaves no fields
}

// Tables of hostile text load into the Part's result or fail; nothing runs past a buffer.
TEST(TableFunctions, HostileTsvTextFailsOrLoads) {
  TDBTable table("t", TableKind::Game);
  const std::string long_line(3 << 20, 'x');
  std::string many_fields;
  for (int i = 0; i < 5000; ++i) many_fields += "f" + std::to_string(i) + " int\t";
  const std::string nul_line = std::string("a\0b", 3);
  const struct {
    std::vector<std::string_view> lines;
    bool loads;
    std::int32_t fields;
  } cases[] = {
      {{"name", long_line}, true, 1},
      {{many_fields, "1\t2\t3"}, true, 5000},
      {{"s string 70000"}, false, 0},
      {{"s string 65535", "x"}, true, 1},
      {{nul_line, "1"}, true, 1},
      {{"\x82"}, true, 1},  // a lone lead byte is a name
      {{"\t"}, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.LoadTsv(c.lines), c.loads) << c.lines.front().substr(0, 20);
    EXPECT_EQ(table.Fields().Count(), c.fields);
  }
  // Records larger than a table may hold: refused.
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "s" + std::to_string(i) + " string 60000\t";
  EXPECT_FALSE(table.LoadTsv(std::vector<std::string_view>{wide}));
}

// Reals sort in a total order: a NaN after every number, however many there are.
TEST(TableFunctions, SortingRealsWithNaNsKeepsATotalOrder) {
  TDBTable table("t", TableKind::Game);
  table.Fields().AddField("r", PT_FLOAT, 0);
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  std::vector<long double> values;
  for (int i = 0; i < 200; ++i) values.push_back(i % 3 == 0 ? nan : i % 7 == 0 ? -inf : static_cast<long double>((i * 37) % 101));
  for (const long double v : values) {
    table.Append();
    table.SetCell(table.RecNo(), 0, v);
  }
  const SortKey keys[] = {{0, false}};
  table.Sort(keys);
  long double previous = -inf;
  bool seen_nan = false;
  for (std::int32_t r = 0; r < table.RecordCount(); ++r) {
    const long double v = *table.GetCell<long double>(r, 0);
    if (std::isnan(v)) {
      seen_nan = true;
      continue;
    }
    EXPECT_FALSE(seen_nan) << r;  // no number after a NaN
    EXPECT_LE(previous, v) << r;
    previous = v;
  }
  EXPECT_TRUE(seen_nan);
}

// Names that would leave the title never reach the host.
TEST(FileFunctions, NamesLeavingTheTitleAreRefused) {
  struct CountingHost final : TFunctionHost {
    std::optional<Bytes> ReadGameFile(const std::string&) override {
      ++reads;
      return Bytes{'x', '\n'};
    }
    bool SaveScreen(const SaveScreenRequest&) override { return ++captures, true; }
    int reads = 0, captures = 0;
  };
  Engine e;
  auto host = std::make_unique<CountingHost>();
  CountingHost& counts = *host;
  e.functions.SetHost(std::move(host));
  e.Var("v", PT_STR);
  ASSERT_TRUE(e.Eval("DBCreateTable(\"t\", FALSE)"));
  for (const char* name : {R"(..\\a.txt)", R"(a\\..\\..\\b.txt)", R"(\\a.txt)", "/etc/passwd", "c:a.txt", "C:\\\\a.txt", ""}) {
    const std::string quoted = std::string("\"") + name + "\"";
    EXPECT_EQ(e.Eval("LoadTextFile(v, " + quoted + ")"), "FALSE") << name;
    EXPECT_EQ(e.Eval("DBLoadTsvFile(" + quoted + ")"), "FALSE") << name;
  }
  for (const char* name : {R"(..\\a.zel)", R"(\\a.zel)", "/tmp/a.zel", "d:a.zel", "a.bmp", "a.zel.png"})
    EXPECT_EQ(e.Eval(std::string("SaveScreen(\"") + name + "\")"), "FALSE") << name;
  EXPECT_EQ(counts.reads, 0);
  EXPECT_EQ(counts.captures, 0);
  EXPECT_EQ(e.Eval(R"(LoadTextFile(v, "sub\\a.txt"))"), "TRUE");
  EXPECT_EQ(e.Eval(R"(SaveScreen("MEM:a.ZEL"))"), "TRUE");
  EXPECT_EQ(counts.reads, 1);
  EXPECT_EQ(counts.captures, 1);
}

TEST(TextLines, EndAtCrLfOrCrLfAndAZeroByte) {
  EXPECT_EQ(SplitLines(std::string_view("a\rb\r\nc\n\nd\r\0e", 12)),
            (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_TRUE(SplitLines("").empty());
  EXPECT_EQ(SplitLines("x").size(), 1u);
  // A megabyte of lone CRs is a million empty lines, read once.
  EXPECT_EQ(SplitLineViews(std::string(1 << 20, '\r')).size(), std::size_t{1} << 20);
}

// ---- the table block

Bytes SaveBlock(const TDBManager& manager, TablePart part) {
  ByteWriter out;
  manager.SaveToStream(out, part);
  return out.Take();
}

void Fill(TDBManager& manager, const std::string& name, TableKind kind, std::int32_t value) {
  ASSERT_GE(manager.CreateTable(name, kind), 0);
  TDBTable& table = *manager.Active();
  table.Fields().AddField("n", PT_INT, 0);
  table.Fields().AddField("r", PT_FLOAT, 0);
  table.Fields().AddField("b", PT_BOOL, 0);
  table.Fields().AddField("s", PT_STR, 5);
  table.Append();
  table.SetCell<std::int32_t>(0, 0, value);
  table.SetCell<long double>(0, 1, 0.1L);
  table.SetCell<bool>(0, 2, true);
  table.SetCell<std::string>(0, 3, Sjis("表示"));
  table.Append();
  table.SetRecNo(0);
}

TEST(TableBlock, PartsRoundTripAndALoadReplacesOnlyItsPart) {
  TDBManager saved;
  Fill(saved, "status", TableKind::Status, 1);
  Fill(saved, "game", TableKind::Game, 2);
  saved.SetActive("status");  // a game saved while a status table is active
  const Bytes game = SaveBlock(saved, TablePart::Game);
  const Bytes status = SaveBlock(saved, TablePart::Status);

  TDBManager loaded;
  Fill(loaded, "old game", TableKind::Game, 3);
  Fill(loaded, "status", TableKind::Status, 4);
  ByteReader status_in(status, "status");
  loaded.LoadFromStream(status_in, TablePart::Status);
  EXPECT_EQ(loaded.Active()->Name, "status");  // the last status table read
  EXPECT_EQ(loaded.Find("status")->GetCell<std::int32_t>(0, 0), 1);
  ByteReader game_in(game, "game");
  loaded.LoadFromStream(game_in, TablePart::Game);
  EXPECT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Find("old game"), nullptr);
  EXPECT_EQ(loaded.Active()->Name, "status");  // the table the save names, a status table here
  const TDBTable& table = *loaded.Find("game");
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.RecNo(), 0);
  EXPECT_EQ(table.GetCell<long double>(0, 1), 0.1L);
  EXPECT_EQ(table.GetCell<std::string>(0, 3), Sjis("表示"));
  EXPECT_EQ(SaveBlock(loaded, TablePart::Game), game);
  EXPECT_EQ(SaveBlock(loaded, TablePart::Status), status);

  // A game reset drops the game tables and leaves none active.
  loaded.DropGameTables();
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Active(), nullptr);
}

// Damaged blocks: a format error naming the block and the offset, and nothing changes.
TEST(TableBlock, DamageIsAFormatErrorThatChangesNothing) {
  TDBManager source;
  Fill(source, "g", TableKind::Game, 2);
  const Bytes good = SaveBlock(source, TablePart::Game);
  // Offsets in the block: version 0, count 4, kind 8, name 9..13, flag 14, field count 15,
  // the first field's size 19, its name 23..27, its type 28.
  const auto patched = [&good](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes copy = good;
    std::size_t i = at;
    for (std::uint8_t b : bytes) copy[i++] = b;
    return copy;
  };
  // The four fields take 10 bytes each in the layout: the string's size is at 49; then the record
  // count at 59, two records of 21 bytes, the current record at 105 and the active name.
  ASSERT_EQ(good.size(), 114u);
  const struct {
    const char* name;
    Bytes block;
    const char* message;
  } cases[] = {
      {"a newer version", patched(0, {101}), "version 101"},
      {"a type outside 1 to 4", patched(28, {5}), "field type 5"},
      {"an integer of 5 bytes", patched(19, {5}), "field size 5"},
      {"a string field of size 0", patched(49, {0}), "field size 0"},
      {"more records than bytes", patched(59, {0xFF, 0xFF, 0, 0}), "records"},
      {"a current record past the end", patched(105, {2}), "current record 2"},
      {"more tables than bytes", patched(4, {0xFF, 0xFF, 0xFF, 0x7F}), "tables"},
      {"a status table in the game part", patched(14, {1}), "status table in the game part"},
      {"cut short", Bytes(good.begin(), good.end() - 3), ""},
  };
  for (const auto& c : cases) {
    TDBManager manager;
    Fill(manager, "kept", TableKind::Game, 9);
    ByteReader in(c.block, "save.dat:GAMESAVEDATA1");
    try {
      manager.LoadFromStream(in, TablePart::Game);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const FormatError& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("GAMESAVEDATA1")) << c.name;
      EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message)) << c.name;
    }
    EXPECT_EQ(manager.Count(), 1) << c.name;
    EXPECT_NE(manager.Find("kept"), nullptr) << c.name;
  }
}

TEST(FunctionTable, FunctionsWithoutTheirHostsAnswerFailureValues) {
  Engine e;
  e.Var("v", PT_STR);
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"Exists(\"a\")", "FALSE"},        {"GetProp(\"a\", 3)", "0"},
      {"GetCheck(\"a\", 0)", "FALSE"},    {"GetEnabled(\"a\", \"OK\")", "FALSE"},
      {"ListCompo(v)", "0"},              {"ToClientX(\"a\", 5)", "5"},
      {"ToScreenY(\"a\", -7)", "-7"},     {"IndexOfMenu(\"a\", \"x\")", "-1"},
      {"InPrimary(\"a\")", "FALSE"},      {"GetSaveCaption(1)", ""},
      {"ListSaveCaption(v)", "0"},        {"FileExists(\"a\")", "FALSE"},
      {"LoadTextFile(v, \"a\")", "FALSE"}, {"GetDisplayMode(0, v, v, v, v)", "FALSE"},
      {"SetWallPaper(\"a\", 0)", "FALSE"}, {"SaveScreen(\"a.zel\")", "FALSE"},
      {"HanToZen(\"a\")", "ａ"},
  };
  for (const auto& c : cases) EXPECT_EQ(e.Eval(c.text), std::optional(Sjis(c.result))) << c.text;
  for (std::uint8_t number = 0; number < kFunctionCount; ++number) EXPECT_TRUE(TSysFuncMan::IsAvailable(number));
}

}  // namespace
}  // namespace kest
