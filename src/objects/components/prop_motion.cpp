/*
 * Drives one numeric property of another object toward an end value, one step per Update call.
 * Setup stores what the command passes in. The first Update looks the target up by name, records
 * its id and takes the property's current value as the start. Each later Update finds the target
 * again by that id, writes ValueAt for the elapsed time, then adds the frame time. Update returns
 * true once the end value is written or the target cannot be found. Save and Load use one fixed
 * field order, and Load clears the recorded id so the next Update looks up the name again.
 */
#include "objects/components/prop_motion.h"

#include <cmath>
#include <numbers>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"

namespace kest {

namespace {
// The property count as a signed value, so the checks against int32 ids do not mix signed and
// unsigned types.
constexpr std::int32_t kPropertyIds = static_cast<std::int32_t>(kPropertyCount);
// MT_INC and MT_DEC as int32 constants, so they can serve as case labels when ValueAt switches on
// an int32 type.
constexpr std::int32_t kMtInc = MT_INC, kMtDec = MT_DEC;
}  // namespace

TKestPropMotion::TKestPropMotion(TKestBaseList& owner) : TKestComponent(owner, LT_PROPMOTION) {}

void TKestPropMotion::Setup(std::string target_name, std::int32_t prop_id, long double end_value,
                            std::int32_t motion_time, std::int32_t motion_type, bool paused) {
  target_name_ = std::move(target_name);
  // Any id outside the table becomes kNoPropId, which is at or above kPropertyIds, so Update ends
  // the motion without writing anything.
  prop_id_ = prop_id >= 0 && prop_id < kPropertyIds ? static_cast<std::uint8_t>(prop_id) : kNoPropId;
  end_value_ = end_value;
  motion_time_ = motion_time;
  // The type is cut to a byte. Any value other than MT_INC or MT_DEC moves linearly in ValueAt.
  motion_type_ = static_cast<std::uint8_t>(motion_type);
  paused_ = paused;
}

std::optional<PropValue> TKestPropMotion::ReadProperty(std::uint8_t id) const {
  if (id == PR_PAUSED) return paused_;
  return TKestComponent::ReadProperty(id);
}

void TKestPropMotion::WriteProperty(std::uint8_t id, const PropValue& value) {
  if (id == PR_PAUSED) {
    paused_ = AsBool(value);
    return;
  }
  TKestComponent::WriteProperty(id, value);
}

// Elapsed 0 always gives the start value without finishing. For example, start 0, end 100, time
// 1000: elapsed 250 gives 25 when linear, and 999 gives 100 and finished. A time of 0 or 1
// finishes at the first nonzero elapsed.
long double TKestPropMotion::ValueAt(std::int32_t elapsed, std::int32_t time, long double start, long double end,
                                     std::int32_t type, bool& finished) {
  finished = false;
  if (elapsed == 0) return start;
  // The compare is done in 64 bits, so time - 1 cannot overflow when time is INT32_MIN.
  if (static_cast<std::int64_t>(elapsed) >= static_cast<std::int64_t>(time) - 1) {
    finished = true;
    return end;
  }
  const long double e = elapsed, t = time, quarter = std::numbers::pi_v<long double> / 2;
  switch (type) {
    case kMtInc: return end - std::sin((t - e - 1) * quarter / t) * (end - start);
    case kMtDec: return start + std::sin(e * quarter / t) * (end - start);
    default: return start + (end - start) * e / t;
  }
}

// A paused motion neither writes nor advances, and it never finishes while paused.
bool TKestPropMotion::Update(std::int32_t frame_time) {
  if (paused_) return false;
  TKestBaseList& list = Owner();
  TKestObject* target = nullptr;
  // Once the target is resolved, it is looked up by id each frame. If that lookup fails, the
  // motion ends.
  if (target_ != kNoObject) {
    target = list.Resolve(target_);
    if (target == nullptr) return true;  // the target went
  } else {
    // The first run after Setup or Load finds the target by name. Only here is the start value
    // taken from the target's current property.
    target = list.FindComponent(target_name_);
    if (target == nullptr || prop_id_ >= kPropertyIds) return true;
    target_ = target->Id();
    start_value_ = AsFloat(GetProp(*target, prop_id_));
  }
  bool finished = false;
  const long double value = ValueAt(elapsed_, motion_time_, start_value_, end_value_, motion_type_, finished);
  // The value is written before elapsed advances, so the first write uses elapsed 0, which is the
  // start value.
  SetProp(*target, prop_id_, PropValue(value));
  elapsed_ += frame_time;
  return finished;
}

void TKestPropMotion::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestComponent::SaveToStream(out, version);
  // If the target is gone, an empty name is saved, so after a load the name lookup finds nothing
  // and the motion ends at its first update.
  const bool target_gone = target_ != kNoObject && Owner().Resolve(target_) == nullptr;
  out.LString(target_gone ? std::string() : target_name_);
  out.I32(prop_id_);
  out.Extended(end_value_);
  out.I32(motion_time_);
  out.I32(motion_type_);
  out.Extended(start_value_);
  out.I32(elapsed_);
  // Files before version 126 have no paused byte. Load reads it under the same version test.
  if (version >= 126) out.Bool(paused_);
}

void TKestPropMotion::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestComponent::LoadFromStream(in, version, depth);
  target_name_ = in.LString();
  const std::int32_t prop_id = in.I32();
  // A byte would make 256 + n look like the good id n: anything outside the table is none.
  prop_id_ = prop_id >= 0 && prop_id < kPropertyIds ? static_cast<std::uint8_t>(prop_id) : kNoPropId;
  end_value_ = in.Extended();
  motion_time_ = in.I32();
  motion_type_ = static_cast<std::uint8_t>(in.I32());
  start_value_ = in.Extended();
  elapsed_ = in.I32();
  paused_ = version >= 126 ? in.Bool() : false;
  // Clearing the id makes the next Update resolve the name again, which replaces the start value
  // just read with the target's current value.
  target_ = kNoObject;
}

}  // namespace kest
