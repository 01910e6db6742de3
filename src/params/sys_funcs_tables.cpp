// The table functions (numbers 87 to 124): DBCreateTable and its kin work on the player's tables
// (dbs/), most of them on the active table. None raises an error: a missing table, record or
// field answers false, -1, 0, 0.0 or "".

#include "params/dbs/db_manager.h"
#include "params/function_host.h"
#include "params/sys_func_man.h"
#include "params/text_lines.h"

namespace kest {

namespace {

TDBManager& Tables(const FunctionCall& call) { return call.functions.Tables(); }

// The active table, or none.
TDBTable* ActiveTable(const FunctionCall& call) { return Tables(call).Active(); }
// The active table when it has a current record, or none.
TDBTable* ActiveRecord(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  return table && table->RecNo() >= 0 ? table : nullptr;
}
// The table named by argument `i` when given, else the active one.
TDBTable* NamedOrActive(const FunctionCall& call, std::size_t i) {
  return call.Has(i) ? Tables(call).Find(call.Str(i)) : ActiveTable(call);
}

SelectMode ModeFrom(const FunctionCall& call, std::size_t ignore_case, std::size_t partial) {
  return {call.Has(ignore_case) && call.Bool(ignore_case), call.Has(partial) && call.Bool(partial)};
}

// The records of `table` that the keys in arguments `names` and `names` + 1 select, with the
// flags after them; every record unless both key arguments are given.
std::vector<std::int32_t> SelectFrom(const FunctionCall& call, const TDBTable& table, std::size_t names) {
  if (!call.Has(names) || !call.Has(names + 1)) {
    std::vector<std::int32_t> all(static_cast<std::size_t>(table.RecordCount()));
    for (std::size_t r = 0; r < all.size(); ++r) all[r] = static_cast<std::int32_t>(r);
    return all;
  }
  const std::vector<DBKey> keys = MakeKeys(table.Fields(), call.Arg(names), call.Arg(names + 1));
  return table.Select(keys, ModeFrom(call, names + 2, names + 3));
}

void DBCreateTable(const FunctionCall& call) {
  call.ResultBool(Tables(call).CreateTable(call.Str(0), call.Bool(1) ? TableKind::Status : TableKind::Game) >= 0);
}

void DBSetActive(const FunctionCall& call) { call.ResultBool(Tables(call).SetActive(call.Str(0))); }

void DBAddField(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  call.ResultBool(table && table->Fields().AddField(call.Str(0), call.Int(1), call.Has(2) ? call.Int(2) : 0) >= 0);
}

void DBSetRecNo(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  call.ResultBool(table && table->SetRecNo(call.Int(0)));
}

// DBInsert(values...): a new record; argument i goes to field i by the argument's own type.
void DBInsert(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  if (!table || !table->Append()) return call.ResultBool(false);
  const std::int32_t record = table->RecNo();
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const auto field = static_cast<std::int32_t>(i);
    switch (call.Arg(i).ParamType()) {
      case PT_INT: table->SetCell(record, field, call.Int(i)); break;
      case PT_FLOAT: table->SetCell(record, field, call.Float(i)); break;
      case PT_BOOL: table->SetCell(record, field, call.Bool(i)); break;
      case PT_STR: table->SetCell(record, field, call.Str(i)); break;
      default: break;
    }
  }
  call.ResultBool(true);
}

void DBDelete(const FunctionCall& call) {
  TDBTable* table = ActiveRecord(call);
  call.ResultBool(table && table->DeleteRecord());
}

// A cell's value as the result. A real cell may hold any real a save put there: it is stored as
// it is, since no table function raises an error.
template <typename T>
void Result(const FunctionCall& call, const T& value) {
  if constexpr (std::is_same_v<T, std::int32_t>) call.ResultInt(value);
  else if constexpr (std::is_same_v<T, long double>) call.dest.SetFloat(value);
  else if constexpr (std::is_same_v<T, bool>) call.ResultBool(value);
  else call.ResultStr(value);
}

// DBGetInt(field) and its kin: the field of the current record; the type's zero without one.
template <typename T>
void DBGet(const FunctionCall& call) {
  const TDBTable* table = ActiveRecord(call);
  const std::optional<T> value = table ? table->GetField<T>(call.Str(0)) : std::nullopt;
  Result(call, value.value_or(T{}));
}

template <typename T>
T ArgAs(const FunctionCall& call, std::size_t i) {
  if constexpr (std::is_same_v<T, std::int32_t>) return call.Int(i);
  else if constexpr (std::is_same_v<T, long double>) return call.Float(i);
  else if constexpr (std::is_same_v<T, bool>) return call.Bool(i);
  else return call.Str(i);
}

// DBSetInt(field, value) and its kin.
template <typename T>
void DBSet(const FunctionCall& call) {
  TDBTable* table = ActiveRecord(call);
  call.ResultBool(table && table->SetField<T>(call.Str(0), ArgAs<T>(call, 1)));
}

void DBRecordCount(const FunctionCall& call) {
  const TDBTable* table = NamedOrActive(call, 0);
  call.ResultInt(table ? table->RecordCount() : -1);
}

template <bool (TDBTable::*Move)()>
void DBMove(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  call.ResultBool(table && (table->*Move)());
}

void DBLocate(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  if (!table) return call.ResultBool(false);
  const std::vector<std::int32_t> found =
      table->Select(MakeKeys(table->Fields(), call.Arg(0), call.Arg(1)), ModeFrom(call, 2, 3));
  call.ResultBool(!found.empty() && table->SetRecNo(found.front()));
}

void DBLoadTsvFile(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  const std::string name = call.Str(0);
  if (!table || !IsTitleRelativeName(name)) return call.ResultBool(false);
  const std::optional<Bytes> bytes = call.functions.Host().ReadGameFile(name);
  if (!bytes || bytes->empty()) return call.ResultBool(false);
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const std::vector<std::string_view> lines = SplitLineViews(text);
  call.ResultBool(table->LoadTsv(lines));
}

// DBDirectGetInt(table, names, values, ignore case, partial, field, default) and its kin: the
// cell the keys find, else the default; nothing current or active changes.
template <typename T>
void DBDirectGet(const FunctionCall& call) {
  const std::optional<CellAddress> cell =
      Tables(call).FindCell(call.Str(0), call.Arg(1), call.Arg(2), ModeFrom(call, 3, 4), call.Str(5));
  const std::optional<T> value = cell ? cell->table->GetCell<T>(cell->record, cell->field) : std::nullopt;
  Result(call, value ? *value : ArgAs<T>(call, 6));
}

template <typename T>
void DBDirectSet(const FunctionCall& call) {
  const std::optional<CellAddress> cell =
      Tables(call).FindCell(call.Str(0), call.Arg(1), call.Arg(2), ModeFrom(call, 3, 4), call.Str(5));
  call.ResultBool(cell && cell->table->SetCell<T>(cell->record, cell->field, ArgAs<T>(call, 6)));
}

void DBCopyTable(const FunctionCall& call) {
  const TDBTable* table = ActiveTable(call);
  if (!table) return call.ResultBool(false);
  const std::vector<std::int32_t> records = SelectFrom(call, *table, 1);
  call.ResultBool(Tables(call).CopyRecordsTo(call.Str(0), records));
}

void DBDeleteTable(const FunctionCall& call) {
  if (call.Has(0)) return call.ResultBool(Tables(call).DeleteTable(call.Str(0)));
  const TDBTable* table = ActiveTable(call);
  call.ResultBool(table && Tables(call).DeleteTable(std::string(table->Name)));
}

void DBInsertTable(const FunctionCall& call) {
  const std::string source_name = call.Str(0);
  const TDBTable* source = Tables(call).Find(source_name);
  if (!ActiveTable(call) || !source) return call.ResultBool(false);
  const std::vector<std::int32_t> records = SelectFrom(call, *source, 1);
  call.ResultBool(Tables(call).InsertRecordsFrom(source_name, records));
}

// DBCopy(target): the active table's current record appended to the target table.
void DBCopy(const FunctionCall& call) {
  TDBTable* source = ActiveRecord(call);
  TDBTable* target = Tables(call).Find(call.Str(0));
  if (!source || !target || !target->Fields().SameLayout(source->Fields())) return call.ResultBool(false);
  // A copy first: the table may be its own target, whose records move when it grows.
  const std::uint8_t* current = source->CurrentRecord();
  const Bytes record(current, current + source->Fields().RecordSize());
  call.ResultBool(target->AppendCopy(record.data()));
}

void DBClearTable(const FunctionCall& call) { Tables(call).Clear(); }

void DBSort(const FunctionCall& call) {
  TDBTable* table = ActiveTable(call);
  if (!table) return call.ResultBool(false);
  const TCustomParam& names = call.Arg(0);
  const TCustomParam& descending = call.Arg(1);
  std::vector<SortKey> keys;
  for (std::int32_t i = 0; i < std::min(names.Count(), descending.Count()); ++i) {
    const std::int32_t field = table->Fields().IndexOfField(names.GetStrAt(i));
    if (field >= 0) keys.push_back({field, descending.GetBoolAt(i)});
  }
  table->Sort(keys);
  call.ResultBool(true);
}

void DBGetActive(const FunctionCall& call) {
  const TDBTable* table = ActiveTable(call);
  call.ResultStr(table ? table->Name : std::string());
}

void DBGetRecNo(const FunctionCall& call) {
  const TDBTable* table = NamedOrActive(call, 0);
  call.ResultInt(table ? table->RecNo() : -1);
}

void DBClearRecord(const FunctionCall& call) {
  TDBTable* table = NamedOrActive(call, 0);
  if (table) table->ClearRecords();
  call.ResultBool(table != nullptr);
}

using Int = std::int32_t;
using Real = long double;
using Text = std::string;

}  // namespace

void AddTableFunctions(FunctionHandlers& handlers) {
  handlers[87] = DBCreateTable;
  handlers[88] = DBSetActive;
  handlers[89] = DBAddField;
  handlers[90] = DBSetRecNo;
  handlers[91] = DBInsert;
  handlers[92] = DBDelete;
  handlers[93] = DBGet<Int>;
  handlers[94] = DBSet<Int>;
  handlers[95] = DBGet<Real>;
  handlers[96] = DBSet<Real>;
  handlers[97] = DBGet<bool>;
  handlers[98] = DBSet<bool>;
  handlers[99] = DBGet<Text>;
  handlers[100] = DBSet<Text>;
  handlers[101] = DBRecordCount;
  handlers[102] = DBMove<&TDBTable::First>;
  handlers[103] = DBMove<&TDBTable::Last>;
  handlers[104] = DBMove<&TDBTable::Next>;
  handlers[105] = DBMove<&TDBTable::Prior>;
  handlers[106] = DBLocate;
  handlers[107] = DBLoadTsvFile;
  handlers[108] = DBDirectGet<Int>;
  handlers[109] = DBDirectSet<Int>;
  handlers[110] = DBDirectGet<Real>;
  handlers[111] = DBDirectSet<Real>;
  handlers[112] = DBDirectGet<bool>;
  handlers[113] = DBDirectSet<bool>;
  handlers[114] = DBDirectGet<Text>;
  handlers[115] = DBDirectSet<Text>;
  handlers[116] = DBCopyTable;
  handlers[117] = DBDeleteTable;
  handlers[118] = DBInsertTable;
  handlers[119] = DBCopy;
  handlers[120] = DBClearTable;
  handlers[121] = DBSort;
  handlers[122] = DBGetActive;
  handlers[123] = DBGetRecNo;
  handlers[124] = DBClearRecord;
}

}  // namespace kest
