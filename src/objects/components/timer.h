#pragma once
// TKestTimer (kind 15): queues its PR_ONNOTIFY event every PR_DELAY milliseconds of the frame
// clock. The interval counts from LastFire, which moves on by whole intervals, so a late frame
// never shifts the beat; a tick that finds the previous event still in the queue is dropped,
// so late frames never make a burst. An interval of 0 fires every frame, a negative one never.
// With PR_AUTOSCRAP the timer fires once and goes after its event's script has returned.
//
// Its part of a save: string PR_ONNOTIFY, int32 interval, byte PR_PAUSED, and for versions
// above 103 the bytes PR_AUTOSCRAP and Fired. A loaded timer counts its interval from the load.

#include <string>

#include "objects/object.h"

namespace kest {

class TKestTimer : public TKestComponent {
 public:
  explicit TKestTimer(TKestBaseList& owner);

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  bool Update(std::int32_t frame_time) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  std::int32_t LastFire() const { return last_fire_; }
  bool Fired() const { return fired_; }

 private:
  // Drops this timer's waiting events and counts the interval from now.
  void RestartInterval();

  std::string on_notify_;
  std::int32_t interval_ = 0;
  bool paused_ = false;
  bool auto_scrap_ = false;
  bool fired_ = false;
  std::int32_t last_fire_ = 0;
};

}  // namespace kest
