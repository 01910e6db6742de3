#pragma once
// TKestPropMotion (kind 26): moves one numeric property of another object from its value at the
// first update to EndValue over MotionTime milliseconds: linearly (MT_NORMAL), easing out
// (MT_DEC: s + sin(e·π/2 / T)·(t − s)) or easing in (MT_INC: t − sin((T − e − 1)·π/2 / T)·(t − s)),
// in extended precision. The first update writes the start value, the update at or past
// T − 1 writes the end value and the motion goes. A target that is gone, or was never found,
// ends it without a write; a screen (found by "", "BASE0", "BASE1" or the byte 0x01) is never
// in the object list, so its motion writes the start value once and ends.
//
// The PropMotion command makes it; no property of its own is served. Its part of a save: string
// TargetName ("" once the target is gone), int32 PropId, extended EndValue, int32 MotionTime,
// int32 MotionType, extended StartValue, int32 Elapsed, and from version 126 the byte
// PR_PAUSED. A saved PropId outside 0..161 reads as none, and the target is found again (with
// a fresh start value) at the first update after the load.

#include <string>

#include "objects/object.h"

namespace kest {

inline constexpr std::uint8_t kNoPropId = 255;

class TKestPropMotion : public TKestComponent {
 public:
  explicit TKestPropMotion(TKestBaseList& owner);

  // What the command sets.
  void Setup(std::string target_name, std::int32_t prop_id, long double end_value, std::int32_t motion_time,
             std::int32_t motion_type, bool paused);

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  bool Update(std::int32_t frame_time) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  // The value at `elapsed` ms between `start` and `end` over `time` ms; true in `finished` once
  // the end value is reached.
  static long double ValueAt(std::int32_t elapsed, std::int32_t time, long double start, long double end,
                             std::int32_t type, bool& finished);

 private:
  long double end_value_ = 0;
  std::int32_t motion_time_ = 0;
  std::string target_name_;
  ObjectId target_ = kNoObject;
  std::uint8_t prop_id_ = kNoPropId;
  std::uint8_t motion_type_ = 0;
  std::int32_t elapsed_ = 0;
  long double start_value_ = 0;
  bool paused_ = false;
};

}  // namespace kest
