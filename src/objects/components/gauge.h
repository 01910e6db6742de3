#pragma once
// TKestGauge: a bar that shows PR_VALUE between PR_MIN and PR_MAX and animates its changes. A
// loss first shows the lost part (the picture's second cell) behind the bar for PR_DELAY ms,
// then shrinks it over PR_DURATION ms per whole range; a gain grows the bar at the same rate.
// The picture holds two cells (the bar, the lost part); the gauge's size is one cell, its length
// along the orientation replaced by PR_BARSIZE when that is positive.

#include <cstdint>
#include <string>

#include "objects/components/cell_picture.h"
#include "objects/object.h"

namespace kest {

class TKestGauge : public TKestControl {
 public:
  enum State : std::int32_t { kIdle = 0, kLosing = 100, kGaining = 200 };

  explicit TKestGauge(TKestBaseList& owner);
  ~TKestGauge() override;

  bool Vertical() const { return orientation_ != 0; }
  // PR_VALUE as read: limited to PR_MIN..PR_MAX (PR_MIN for an empty range).
  std::int32_t Value() const;
  std::int32_t ShownValue() const { return shown_value_; }
  std::int32_t LostAmount() const { return lost_amount_; }
  std::int32_t GaugeState() const { return state_; }
  double ShownExact() const { return shown_exact_; }
  // The bar's length along the orientation, and its thickness.
  std::int32_t BarLength() const { return Vertical() ? bar_h_ : bar_w_; }
  // The lengths drawn now: the bar, and the lost part after it.
  std::int32_t BarPixels() const;
  std::int32_t LostPixels() const;

  bool Update(std::int32_t frame_time) override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  std::int64_t Range() const { return std::int64_t{max_} - min_; }
  void SetValue(std::int32_t value);
  void Settle();
  void RecomputeSize();
  std::int32_t Pixels(std::int64_t amount) const;

  TCellPicture picture_{2};
  std::int32_t min_ = 0, max_ = 100, value_ = 0;
  std::int32_t alpha_ = 255;
  std::uint8_t orientation_ = 0;
  std::int32_t duration_ = 0;
  std::int32_t delay_ = 0;
  std::int32_t bar_w_ = 0, bar_h_ = 0;
  std::int32_t shown_value_ = 0;
  std::int32_t lost_amount_ = 0;
  std::int32_t state_ = kIdle;
  double shown_exact_ = 0;
  std::int32_t delay_left_ = 0;
  bool reverse_ = false;
  std::int32_t bar_size_ = 0;
};

}  // namespace kest
