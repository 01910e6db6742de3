// The interpreter's part of a game save: where the script stands, the call stack with the state
// of every interrupted command, and the command in progress.
//
//   interpreter   LString page, int32 counter, byte Running, byte Started, int32 State,
//                 LString sender, string list Args, stack block, int32 EventDepth (from 116),
//                 the state of the command in progress (when Started and the counter lies in
//                 the page: what that command's run writes, "kest100" and its fields)
//   stack         the spare frame, int32 n, n frames from the bottom up
//   frame         LString page, int32 counter, byte Started, byte Running, LString result
//                 variable, string list Args, LString sender, int32 k and k bytes of command
//                 state, byte result type code (0: none), the result's value record
//
// Senders are kept by name and found again among the objects of the loaded scene; one that is
// gone is none.

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/errors.h"
#include "params/custom_param.h"
#include "params/param_collection.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/page.h"
#include "scenario/scene.h"

namespace kest {

namespace {

constexpr std::int32_t kEventDepthVersion = 116;
// The smallest frame record: four empty strings and lists, the counter, two flags, k, the type.
constexpr std::size_t kMinFrameBytes = 4 + 4 + 1 + 1 + 4 + 4 + 4 + 4 + 1;

void SaveFrame(ByteWriter& out, const TStack& frame, const SenderNames& names) {
  out.LString(frame.PageName);
  out.I32(frame.ProgramCounter);
  out.Bool(frame.Started);
  out.Bool(frame.Running);
  out.LString(frame.ResultVariable);
  out.StringList(frame.Args);
  out.LString(names.name_of(frame.Sender));
  // An interrupted command keeps its live run in the frame; a frame read from a save keeps the
  // bytes it was given.
  const Bytes state = frame.LiveRun ? SaveCommandState(*frame.LiveRun) : frame.CommandState.value_or(Bytes{});
  out.I32(static_cast<std::int32_t>(state.size()));
  out.Raw(state);
  if (frame.ResultValue) {
    out.U8(frame.ResultValue->ParamType());
    frame.ResultValue->SaveToStream(out);
  } else {
    out.U8(0);
  }
}

void LoadFrame(ByteReader& in, TStack& frame, const SenderNames& names) {
  frame.PageName = in.LString();
  frame.ProgramCounter = in.I32();
  frame.Started = in.Bool();
  frame.Running = in.Bool();
  frame.ResultVariable = in.LString();
  frame.Args = in.StringList();
  frame.Sender = names.object_named(in.LString());
  const std::size_t state_size = in.Count(in.I32(), 1, "command state");
  frame.CommandState.reset();
  if (state_size > 0) {
    const ByteSpan state = in.Take(state_size);
    frame.CommandState = Bytes(state.begin(), state.end());
  }
  frame.LiveRun.reset();
  frame.ResultValue.reset();
  const std::size_t at = in.Position();
  const std::uint8_t type = in.U8();
  if (type == 0) return;
  if (type > PT_STR) {
    in.Seek(at);
    in.Fail("result type " + std::to_string(type));
  }
  frame.ResultValue = CreateParam(type);
  // A result is a detached value: it never refers to a variable.
  frame.ResultValue->LoadFromStream(in, [](std::string_view) { return AnchorPtr(); });
}

bool InsidePage(const TPage* page, std::int32_t counter) {
  return page != nullptr && counter >= 0 && static_cast<std::size_t>(counter) < page->Commands.size();
}

}  // namespace

void TStackList::SaveToStream(ByteWriter& out, const SenderNames& names) const {
  SaveFrame(out, spare_, names);
  out.I32(static_cast<std::int32_t>(frames_.size()));
  for (const auto& frame : frames_) SaveFrame(out, *frame, names);
}

TStackList::Image TStackList::ReadImage(ByteReader& in, const SenderNames& names) {
  Image image;
  LoadFrame(in, image.spare, names);
  const std::size_t count = in.Count(in.I32(), kMinFrameBytes, "stack frames");
  if (count > kMaxSavedStackDepth) in.Fail("a stack of " + std::to_string(count) + " frames");
  image.frames.reserve(count);
  for (std::size_t i = 0; i < count; ++i) LoadFrame(in, *image.frames.emplace_back(std::make_unique<TStack>()), names);
  return image;
}

void TStackList::Take(Image image) {
  spare_ = std::move(image.spare);
  frames_ = std::move(image.frames);
  TellDepth();
}

SenderNames TCallMan::Senders() const {
  return {[this](ObjectId id) { return services_.scene.ObjectName(id); },
          [this](const std::string& name) { return name.empty() ? kNoObject : services_.scene.ObjectNamed(name); }};
}

void TCallMan::SaveToStream(ByteWriter& out, std::int32_t version) const {
  out.LString(CurrentPage ? CurrentPage->Name : std::string());
  out.I32(ProgramCounter);
  out.Bool(Running);
  out.Bool(Started);
  out.I32(State);
  out.LString(services_.scene.ObjectName(Sender));
  out.StringList(Args);
  Stack.SaveToStream(out, Senders());
  if (version >= kEventDepthVersion) out.I32(EventDepth);
  if (Started && running_ && InsidePage(CurrentPage.get(), ProgramCounter)) out.Raw(SaveCommandState(*running_));
}

InterpreterImage ReadInterpreterImage(ByteReader& in, std::int32_t version, const SenderNames& names,
                                      const RunningStateReader& read_state) {
  InterpreterImage image;
  image.page = in.LString();
  image.counter = in.I32();
  image.running = in.Bool();
  image.started = in.Bool();
  image.state = in.I32();
  image.sender = names.object_named(in.LString());
  image.args = in.StringList();
  image.stack = TStackList::ReadImage(in, names);
  image.event_depth = version >= kEventDepthVersion ? in.I32() : 2;
  if (image.started && !image.page.empty()) image.run = read_state(image.page, image.counter, in);
  return image;
}

void TCallMan::LoadFromStream(ByteReader& in, std::int32_t version) {
  // Everything is read before anything is taken in: a failure part-way leaves the interpreter
  // as it was. The current page is loaded as soon as its name is read, so that a page that
  // cannot be had fails the load too.
  std::shared_ptr<TPage> page;
  InterpreterImage image =
      ReadInterpreterImage(in, version, Senders(), [&](const std::string& name, std::int32_t counter, ByteReader& state) {
        page = GetPage(name);
        if (!InsidePage(page.get(), counter)) return std::unique_ptr<TCommandRun>();
        return LoadCommandState(BehaviorOf(page->Commands[static_cast<std::size_t>(counter)]->CommandType()), state);
      });
  if (!image.page.empty() && !page) page = GetPage(image.page);
  Stack.Take(std::move(image.stack));
  CurrentPage = std::move(page);
  ProgramCounter = image.counter;
  Running = image.running;
  Started = image.started;
  State = image.state;
  Sender = image.sender;
  Args = std::move(image.args);
  EventDepth = image.event_depth;
  running_ = std::move(image.run);
  last_traced_ = nullptr;
}

void TCallMan::ContinueIn(const std::string& page_name, std::int32_t index) {
  std::shared_ptr<TPage> page = GetPage(page_name);
  if (CurrentPage) {
    TStack& frame = Stack.Push();
    frame.PageName = CurrentPage->Name;
    frame.ProgramCounter = ProgramCounter;
    frame.Running = Running;
    frame.Started = Started;
    frame.Sender = Sender;
    frame.Args = Args;
    // The command that was in progress takes its state along, so that it goes on where it
    // stood once the continue page returns.
    if (Started && running_ && InsidePage(CurrentPage.get(), ProgramCounter)) frame.LiveRun = std::move(running_);
  }
  CurrentPage = std::move(page);
  ProgramCounter = index > 0 ? index : 0;
  // The continue page starts its first command afresh.
  Started = false;
  running_.reset();
}

}  // namespace kest
