// The commands of sounds, movies and property motions: MediaPlay, MovieStop and PropMotion.
// Sound, Movie and Timer are creation commands (object_command_family.cpp).

#include <string>

#include "core/errors.h"
#include "params/kest_parser.h"
#include "scenario/call_man.h"
#include "scenario/command.h"
#include "scenario/command_run.h"
#include "scenario/object_access.h"
#include "scenario/scene.h"

namespace kest {

namespace {

// Raises not available for the running command when the scene has no objects, so callers get a
// reference they need not check.
TObjectAccess& ObjectsOf(ExecContext& context) {
  TObjectAccess* objects = context.call_man.Scene().Objects();
  if (!objects) RaiseNotAvailable(context.command);
  return *objects;
}

// MovieStop holds the object it stops by its id while it waits for the fade to end; it saves
// nothing (a save made while it waits goes on at the next command).
class MovieStopRun final : public TCommandRun {
 public:
  // The frame is given up only while ExecuteMovieStop last found the fading object still alive.
  bool YieldsFrame() const override { return waiting; }
  bool HoldsEvents() const override { return events_held; }
  // Nothing is saved, so after a load target stays kNoObject and the next execute advances at
  // once.
  void SaveState(ByteWriter&) const override {}
  void LoadState(ByteReader&, std::int32_t) override {}
  std::string Describe() const override {
    return "target=" + std::to_string(target) + " wait=" + (wait ? "true" : "false") +
           " events_held=" + (events_held ? "true" : "false");
  }

  ObjectId target = kNoObject;
  bool wait = false;
  bool events_held = false;
  bool waiting = false;
};

// Field indices in the command's field order.
enum MovieStopField : std::size_t { kStopObject, kStopFade, kStopWait, kStopHold };

std::unique_ptr<TCommandRun> BeginMovieStop(ExecContext& context) {
  auto run = std::make_unique<MovieStopRun>();
  run->events_held = context.BoolOr(kStopHold, false);
  TObjectAccess& objects = ObjectsOf(context);
  const std::string name = context.StrOr(kStopObject, "");
  // A missing or unknown name still yields a run; its target stays kNoObject, so execute advances
  // at once.
  if (name.empty() || !objects.Exists(name)) return run;
  // StopMedia answers an id only for a fade above 0 that it started; with fade 0 the object stops
  // at once, kNoObject comes back and wait stays false.
  run->target = objects.StopMedia(name, context.IntOr(kStopFade, 0));
  if (run->target != kNoObject) run->wait = context.BoolOr(kStopWait, false);
  return run;
}

void ExecuteMovieStop(ExecContext& context) {
  auto& run = static_cast<MovieStopRun&>(*context.run);
  TObjectAccess* objects = context.call_man.Scene().Objects();
  // Checked on every execute: the wait ends once the object is gone, and a scene without objects
  // ends it instead of raising.
  run.waiting = run.target != kNoObject && run.wait && objects != nullptr && objects->ObjectAlive(run.target);
  if (!run.waiting) context.Advance();
}

void ExecuteMediaPlay(ExecContext& context) {
  // Advancing first means a failure inside PlayMedia still lets the script move on.
  context.Advance();
  TObjectAccess& objects = ObjectsOf(context);
  objects.PlayMedia(context.StrOr(0, ""));
}

enum PropMotionField : std::size_t { kName, kTarget, kProperty, kValue, kDuration, kMotion, kPaused };

void ExecutePropMotion(ExecContext& context) {
  context.Advance();
  TObjectAccess& objects = ObjectsOf(context);
  PropMotionRequest request;
  request.name = context.StrOr(kName, "");
  request.target = context.StrOr(kTarget, "");
  request.property = context.Evaluate(kProperty);
  // Each optional field is set only when its expression gave a result, so the others keep the
  // motion's defaults.
  if (const TCustomParam* value = context.Evaluate(kValue)) request.end_value = value->AsFloat();
  if (const TCustomParam* value = context.Evaluate(kDuration)) request.duration = value->AsInt();
  if (const TCustomParam* value = context.Evaluate(kMotion)) request.motion_type = value->AsInt();
  if (const TCustomParam* value = context.Evaluate(kPaused)) request.paused = value->AsBool();
  if (!objects.CreatePropMotion(request)) RaiseNotAvailable(context.command);
}

}  // namespace

void AddMediaCommands(CommandBehaviors& table) {
  // MovieStop alone has a run: begin sets it up once, execute repeats while it waits, new_run
  // makes an empty run for a load, and AskRun lets YieldsFrame decide.
  table[FindCommandSpec("MovieStop")->id] = {
      .begin = BeginMovieStop,
      .execute = ExecuteMovieStop,
      .new_run = [] { return std::unique_ptr<TCommandRun>(std::make_unique<MovieStopRun>()); },
      .yields = YieldRule::AskRun};
  table[FindCommandSpec("MediaPlay")->id] = {.execute = ExecuteMediaPlay};
  table[FindCommandSpec("PropMotion")->id] = {.execute = ExecutePropMotion};
}

}  // namespace kest
