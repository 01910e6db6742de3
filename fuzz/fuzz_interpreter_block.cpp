// Reads the input as the interpreter block of a game save: two bytes of save version, then the
// block. Reading may only raise the player's own format error; the state of the command in
// progress and of each frame is read as a Wait, a TextIns and a Flip in turn, as a title changed
// since the save would; a stack that read whole writes back to bytes that read the same.

#include <cstdlib>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "params/param_collection.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/command_run.h"
#include "scenario/command_types.h"

namespace {

const char* const kStateCommands[] = {"Wait", "TextIns", "Flip"};

const kest::CommandBehavior& StateBehavior(std::int32_t counter) {
  const std::size_t pick = static_cast<std::size_t>(counter) % std::size(kStateCommands);
  return kest::BehaviorOf(kest::FindCommandSpec(kStateCommands[pick])->id);
}

const kest::SenderNames kNames{[](kest::ObjectId id) { return id == kest::kNoObject ? "" : "obj" + std::to_string(id); },
                               [](const std::string& name) { return name == "box" ? kest::ObjectId{5} : kest::kNoObject; }};

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  kest::fuzzing::Title().RemoveSave();
  auto session = kest::fuzzing::Title().Start();
  kest::fuzzing::Title().Play(*session, 3);
  std::vector<kest::Bytes> seeds;
  for (const std::int32_t version : {134, 115}) {
    kest::ByteWriter out;
    out.U8(static_cast<std::uint8_t>(version & 0xFF));
    out.U8(static_cast<std::uint8_t>(version >> 8));
    session->Project().CallMan()->SaveToStream(out, version);
    seeds.push_back(out.Take());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t version = data[0] | (data[1] << 8);
  kest::ByteReader in(kest::ByteSpan(data + 2, size - 2), "interpreter block");
  kest::InterpreterImage image;
  try {
    image = kest::ReadInterpreterImage(in, version, kNames, [](const std::string&, std::int32_t counter, kest::ByteReader& state) {
      return kest::LoadCommandState(StateBehavior(counter), state);
    });
  } catch (const kest::FormatError&) {
    return 0;
  }
  for (const auto& frame : image.stack.frames) {
    if (!frame->CommandState) continue;
    for (const char* command : kStateCommands) {
      try {
        (void)kest::LoadCommandState(kest::BehaviorOf(kest::FindCommandSpec(command)->id), *frame->CommandState);
      } catch (const kest::FormatError&) {
      }
    }
  }
  kest::TParamCollection params;
  kest::TStackList stack(params);
  stack.Take(std::move(image.stack));
  kest::ByteWriter first;
  stack.SaveToStream(first, kNames);
  kest::ByteReader back(first.Data(), "stack again");
  kest::TStackList again(params);
  again.Take(kest::TStackList::ReadImage(back, kNames));
  kest::ByteWriter second;
  again.SaveToStream(second, kNames);
  if (first.Data() != second.Data() || back.Remaining() != 0) std::abort();
  return 0;
}
