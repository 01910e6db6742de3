// The message commands. TextIns and TextClr put message text into a box and take it out again;
// the box reads the text itself, by the page and the command's index, so that a save can name
// where the text came from instead of holding it. CallHist shows the backlog in a box,
// FormatHist registers the backlog's layout, ClrHist empties the backlog and ClrRead forgets
// the read marks.

#include "core/byte_writer.h"
#include "core/errors.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "params/param_collection.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/command_run.h"
#include "scenario/object_access.h"
#include "scenario/page.h"
#include "scenario/scene.h"

namespace kest {

namespace {

enum TextInsField : std::size_t { kText, kBox, kRecord, kWait, kHold };

class TextInsRun final : public TCommandRun {
 public:
  // While it waits for the box, the command gives the frame up (it does not spin).
  bool YieldsFrame() const override { return waiting; }
  bool HoldsEvents() const override { return events_held; }
  void SaveState(ByteWriter& out) const override {
    out.LString(box);
    out.Bool(wait);
    out.Bool(events_held);
  }
  void LoadState(ByteReader& in, std::int32_t version) override {
    box = in.LString();
    wait = in.Bool();
    if (version >= 100) events_held = in.Bool();
  }
  std::string Describe() const override {
    return "box=" + box + " wait=" + (wait ? "true" : "false") + " events_held=" + (events_held ? "true" : "false");
  }

  std::string box;  // the target box, empty when there is none
  bool wait = false;
  bool events_held = false;
  bool waiting = false;
};

TObjectAccess* ObjectsOf(ExecContext& context) { return context.call_man.Scene().Objects(); }

// Message boxes read text commands, run VAR expressions and take "@TextDelay" through the
// interpreter running now.
void ConnectMessageScenario(ExecContext& context) {
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) return;
  TCallMan& call_man = context.call_man;
  // The text command at an index of a page; none when the page or the command is missing.
  const auto find = [&call_man](const std::string& page_file, std::int32_t command) -> TCommand* {
    std::shared_ptr<TPage> page;
    try {
      page = call_man.GetPage(page_file, TPageCache::Placement::Append);
    } catch (const KestError&) {
      return nullptr;  // a missing or damaged page shows no text
    }
    if (!page || command < 0 || static_cast<std::size_t>(command) >= page->Commands.size()) return nullptr;
    TCommand& found = *page->Commands[static_cast<std::size_t>(command)];
    return found.Spec().name == "TextIns" ? &found : nullptr;
  };
  objects->SetMessageScenario(MessageScenario{
      .command_text = [find](const std::string& page_file, std::int32_t command) -> std::optional<std::string> {
        if (TCommand* found = find(page_file, command)) return found->Fields[kText].text;
        return std::nullopt;
      },
      .command_line = [find](const std::string& page_file, std::int32_t command) -> std::optional<std::int32_t> {
        if (TCommand* found = find(page_file, command)) return found->LineNumber;
        return std::nullopt;
      },
      .evaluate = [&call_man](const std::string& expression, TKestParser* compiled) -> std::optional<std::string> {
        std::unique_ptr<TKestParser> made;
        TKestParser* parser = compiled;
        if (parser == nullptr) {
          try {
            made = CompileExpressionToRun(expression, "VAR");
          } catch (const KestError&) {
            return std::nullopt;
          }
          parser = made.get();
        }
        parser->Execute(call_man.Params(), call_man.Functions());
        const TCustomParam* result = parser->Result();
        if (result == nullptr) return std::nullopt;
        return result->AsStr();
      },
      .text_delay = [&call_man] { return call_man.Params().Values().text_delay; },
      .history_layout = [&call_man] { return call_man.Params().Values().history_layout; },
  });
}

std::unique_ptr<TCommandRun> BeginTextIns(ExecContext& context) {
  auto run = std::make_unique<TextInsRun>();
  run->events_held = context.BoolOr(kHold, false);
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  ConnectMessageScenario(context);
  const std::string box = context.StrOr(kBox, "");
  if (context.command.Fields[kText].text.empty()) return run;
  const MessageInsertion insertion{context.page ? context.page->Name : std::string(), context.pc,
                                   context.BoolOr(kRecord, false), run->events_held};
  if (!objects->InsertText(box, insertion)) return run;
  run->box = box;
  run->wait = context.BoolOr(kWait, false);
  return run;
}

void ExecuteTextIns(ExecContext& context) {
  auto& run = static_cast<TextInsRun&>(*context.run);
  TObjectAccess* objects = ObjectsOf(context);
  run.waiting = !run.box.empty() && run.wait && objects != nullptr && objects->TextPlaying(run.box);
  if (!run.waiting) context.Advance();
}

void ExecuteTextClr(ExecContext& context) {
  context.Advance();
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  objects->ClearText(context.StrOr(0, ""));
}

void ExecuteClrRead(ExecContext& context) {
  context.Advance();
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  objects->ClearReadMarks();
}

enum CallHistField : std::size_t { kHistBox, kHistStart, kHistCount, kHistFlow };

void ExecuteCallHist(ExecContext& context) {
  context.Advance();
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  const std::string box = context.StrOr(kHistBox, "");
  if (box.empty()) return;
  const TCustomParam* start = context.Evaluate(kHistStart);
  if (start == nullptr) return;
  const std::int32_t first = start->AsInt();
  const std::int32_t count = context.IntOr(kHistCount, 1);
  const bool flow = context.BoolOr(kHistFlow, false);
  ConnectMessageScenario(context);
  // The backlog clamps the range to what it holds; a range that holds nothing shows nothing.
  objects->ShowHistory(box, first, count, flow);
}

void ExecuteFormatHist(ExecContext& context) {
  context.Advance();
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  if (const auto values = objects->HistoryFormat(context.StrOr(0, "")))
    context.call_man.Params().Values().history_layout = *values;
}

void ExecuteClrHist(ExecContext& context) {
  context.Advance();
  TObjectAccess* objects = ObjectsOf(context);
  if (objects == nullptr) RaiseNotAvailable(context.command);
  objects->ClearHistory(false);
}

}  // namespace

void ConnectMessages(ExecContext& context) { ConnectMessageScenario(context); }

void AddMessageCommands(CommandBehaviors& table) {
  table[FindCommandSpec("TextIns")->id] = {
      .begin = BeginTextIns,
      .execute = ExecuteTextIns,
      .new_run = [] { return std::unique_ptr<TCommandRun>(std::make_unique<TextInsRun>()); },
      .yields = YieldRule::AskRun};
  table[FindCommandSpec("TextClr")->id] = {.execute = ExecuteTextClr};
  table[FindCommandSpec("ClrRead")->id] = {.execute = ExecuteClrRead};
  table[FindCommandSpec("CallHist")->id] = {.execute = ExecuteCallHist};
  table[FindCommandSpec("FormatHist")->id] = {.execute = ExecuteFormatHist};
  table[FindCommandSpec("ClrHist")->id] = {.execute = ExecuteClrHist};
}

}  // namespace kest
