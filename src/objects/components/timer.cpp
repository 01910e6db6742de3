/*
 * Runs a timer component. Writes to the handler name, the interval or the pause state restart the
 * interval: the timer's waiting events are dropped and the current frame clock becomes the last
 * firing. Update compares the wrapped clock difference with the interval, moves the last firing on
 * by one interval, and raises the notify event only when none is pending. Saving and loading carry
 * the same fields, and they add the one-shot pair only above version 103.
 */
#include "objects/components/timer.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"

namespace kest {

// The first interval counts from the owner's frame clock at construction.
TKestTimer::TKestTimer(TKestBaseList& owner) : TKestComponent(owner, LT_TIMER), last_fire_(owner.FrameClock()) {}

std::optional<PropValue> TKestTimer::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_ONNOTIFY: return on_notify_;
    case PR_DELAY: return interval_;
    case PR_PAUSED: return paused_;
    case PR_AUTOSCRAP: return auto_scrap_;
    default: return TKestComponent::ReadProperty(id);
  }
}

void TKestTimer::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_ONNOTIFY:
      on_notify_ = AsStr(value);
      RestartInterval();
      return;
    case PR_DELAY:
      interval_ = AsInt(value);
      RestartInterval();
      return;
    case PR_PAUSED:
      // Writing the same pause state again keeps the interval and any queued event; only a real
      // change restarts it.
      if (AsBool(value) != paused_) {
        paused_ = AsBool(value);
        RestartInterval();
      }
      return;
    case PR_AUTOSCRAP: auto_scrap_ = AsBool(value); return;
    default: TKestComponent::WriteProperty(id, value); return;
  }
}

void TKestTimer::RestartInterval() {
  Owner().Events().RemoveWaitingOf(Id());
  last_fire_ = Owner().FrameClock();
}

bool TKestTimer::Update(std::int32_t /*frame_time*/) {
  const TTimerList& events = Owner().Events();
  // A one-shot that fired goes once its event has neither waited nor run any more.
  if (fired_ && auto_scrap_) return events.Find(Id(), PR_ONNOTIFY) == nullptr;
  if (interval_ < 0 || paused_) return false;
  // Differences of the frame clock are taken across its 32-bit wrap.
  const std::uint32_t since = static_cast<std::uint32_t>(Owner().FrameClock()) - static_cast<std::uint32_t>(last_fire_);
  // Example: interval 100, last firing 0, clock 250 gives since 250, so it fires and the last
  // firing becomes 100. A frame at 260 gives since 160, so the last firing moves to 200 even if
  // the raise below is skipped. This catches up by one interval per frame.
  if (interval_ != 0 && since < static_cast<std::uint32_t>(interval_)) return false;
  last_fire_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(last_fire_) + static_cast<std::uint32_t>(interval_));
  // fired_ is set only when the raise succeeds, so a one-shot keeps trying on later ticks until
  // its event is queued.
  if (events.Find(Id(), PR_ONNOTIFY) == nullptr && RaiseEvent(PR_ONNOTIFY, {}, Duplicates::Queue)) fired_ = true;
  return false;
}

void TKestTimer::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestComponent::SaveToStream(out, version);
  out.LString(on_notify_);
  out.I32(interval_);
  out.Bool(paused_);
  // LoadFromStream reads these two flags under the same version test, so both sides must change
  // together.
  if (version > 103) {
    out.Bool(auto_scrap_);
    out.Bool(fired_);
  }
}

void TKestTimer::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestComponent::LoadFromStream(in, version, depth);
  on_notify_ = in.LString();
  interval_ = in.I32();
  paused_ = in.Bool();
  if (version > 103) {
    auto_scrap_ = in.Bool();
    fired_ = in.Bool();
  }
  last_fire_ = Owner().FrameClock();
}

}  // namespace kest
