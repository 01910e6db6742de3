/*
 * Drives a gauge bar through three states. SetValue picks kLosing or kGaining from whether the
 * clamped value fell or rose, Update moves the shown amounts toward the target each frame, and
 * Settle returns to kIdle with the bar at the value. While losing, shown_exact_ holds the lost
 * amount still left; while gaining, it holds the growing bar value. Pixels turns amounts into
 * lengths, and PaintSelf tiles those lengths from the picture's two cells. Loading a stream ends
 * with Settle.
 */
#include "objects/components/gauge.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

namespace {

// Truncates toward zero and saturates to the int32 range; a NaN fails the first test and becomes
// INT32_MIN.
std::int32_t Trunc32(double value) {
  if (!(value > INT32_MIN)) return INT32_MIN;  // NaN too
  if (value >= INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

}  // namespace

TKestGauge::TKestGauge(TKestBaseList& owner) : TKestControl(owner, LT_GAUGE) {}

TKestGauge::~TKestGauge() = default;

std::int32_t TKestGauge::Value() const {
  // An inverted range, e.g. min 10 and max 5, reads as 10 whatever value_ holds.
  if (min_ > max_) return min_;
  return std::clamp(value_, min_, max_);
}

void TKestGauge::SetValue(std::int32_t value) {
  const std::int32_t old = Value();
  value_ = value;
  const std::int32_t now = Value();
  // A write that clamps to the value already shown starts no animation: against max 100, writing
  // 150 and then 200 changes nothing the second time.
  if (now == old) return;
  if (now < old) {
    // A loss drops the bar at once and keeps the difference as the lost part: going from 80 to 50
    // shows a bar of 50 with 30 lost, and shown_exact_ then counts those 30 down.
    shown_value_ = now;
    lost_amount_ = Clamp32(std::int64_t{old} - now);
    shown_exact_ = lost_amount_;
    delay_left_ = delay_;
    state_ = kLosing;
  } else {
    lost_amount_ = 0;
    // A gain grows the bar from where it is shown now, and any lost part still showing is dropped.
    shown_exact_ = shown_value_;
    state_ = kGaining;
  }
  Invalidate();
}

void TKestGauge::Settle() {
  shown_value_ = Value();
  lost_amount_ = 0;
  state_ = kIdle;
  Invalidate();
}

bool TKestGauge::Update(std::int32_t frame_time) {
  // Without a duration or a range there is nothing to animate over: the gauge settles.
  const bool animates = duration_ > 0 && Range() > 0;
  // The rate covers the whole range in duration_ ms: a range of 100, a duration of 1000 and a 20
  // ms frame give 2 per frame.
  const double step = animates ? static_cast<double>(Range()) / duration_ * frame_time : 0;
  if (state_ == kLosing) {
    if (delay_left_ > 0) {
      // The frame that uses up the delay does not shrink anything yet; shrinking starts on the
      // next frame.
      delay_left_ -= frame_time;
    } else if (!animates) {
      Settle();
    } else {
      shown_exact_ -= step;
      lost_amount_ = Trunc32(shown_exact_);
      // With 30 lost and a step of 2, the lost part reaches 0 on the fifteenth frame and the gauge
      // settles.
      if (shown_exact_ < 1) Settle();
      else Invalidate();
    }
  } else if (state_ == kGaining) {
    if (!animates) {
      Settle();
    } else {
      shown_exact_ += step;
      shown_value_ = Trunc32(shown_exact_);
      if (shown_value_ >= Value()) Settle();
      else Invalidate();
    }
  }
  return TKestControl::Update(frame_time);
}

std::int32_t TKestGauge::Pixels(std::int64_t amount) const {
  const std::int64_t range = Range();
  if (range <= 0 || amount <= 0) return 0;
  // The bar length's share is rounded half to even: a length of 200, a range of 100 and an amount
  // of 37 give 74 pixels.
  const long double pixels = RoundHalfEven(static_cast<long double>(BarLength()) * amount / range);
  return static_cast<std::int32_t>(std::clamp<long double>(pixels, 0, BarLength()));
}

// The bar is measured from PR_MIN: a gauge whose range does not start at 0 fills its length at
// PR_MAX and no further.
std::int32_t TKestGauge::BarPixels() const { return Pixels(std::int64_t{shown_value_} - min_); }

std::int32_t TKestGauge::LostPixels() const {
  // The lost part is cut to the length the bar leaves free, so the bar and the lost part together
  // never pass BarLength().
  return std::min(Pixels(lost_amount_), std::max(0, BarLength() - BarPixels()));
}

void TKestGauge::PaintSelf(TCustomDIBX& target) {
  if (!picture_.Loaded() || alpha_ <= 0 || alpha_ >= 512) return;
  const Rect whole = GetScreenRect();
  const std::int32_t bar = BarPixels(), lost = LostPixels();
  // Horizontal bars grow from the left (the right when reversed), vertical ones from the
  // bottom (the top when reversed); the lost part follows the bar's end.
  const bool from_end = Vertical() != reverse_;
  const auto span = [&](std::int64_t from, std::int64_t length) {
    Rect r = whole;
    const std::int64_t start = Vertical() ? whole.top : whole.left;
    const std::int64_t end = Vertical() ? whole.bottom : whole.right;
    // Offsets count from the start edge or, when growing from the end, back from the end edge: a
    // vertical gauge from top 100 to bottom 300 with a 74-pixel bar gets 226..300. The result is
    // then clipped to the gauge.
    const std::int64_t a = from_end ? end - from - length : start + from;
    const std::int32_t lo = Clamp32(std::max(a, start)), hi = Clamp32(std::min(a + length, end));
    if (Vertical()) {
      r.top = lo;
      r.bottom = hi;
    } else {
      r.left = lo;
      r.right = hi;
    }
    return r;
  };
  const auto draw = [&](const Rect& r, std::int32_t cell) {
    // The tile offset is the part's distance from the gauge's corner, so the cell's pattern stays
    // fixed to the gauge and does not restart in each part.
    picture_.Tile(target, r, cell, r.left - whole.left, r.top - whole.top, alpha_);
  };
  draw(span(0, bar), 0);
  draw(span(bar, lost), 1);
}

void TKestGauge::RecomputeSize() {
  bar_w_ = picture_.CellWidth();
  bar_h_ = picture_.CellHeight();
  if (bar_size_ > 0) (Vertical() ? bar_h_ : bar_w_) = bar_size_;
  Invalidate();
  SetWidth(bar_w_);
  SetHeight(bar_h_);
  Invalidate();
}

std::optional<PropValue> TKestGauge::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return picture_.Name();
    case PR_MIN: return min_;
    case PR_MAX: return max_;
    case PR_VALUE: return Value();
    case PR_ORIENTATION: return static_cast<std::int32_t>(orientation_);
    case PR_ALPHA: return alpha_;
    case PR_DURATION: return duration_;
    case PR_DELAY: return delay_;
    case PR_REVERSE: return reverse_;
    case PR_BARSIZE: return bar_size_;
    case PR_PLAYING: return state_ != kIdle;
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestGauge::WriteProperty(std::uint8_t id, const PropValue& value) {
  const auto bound = [this](std::int32_t& field, std::int32_t v) {
    // Changing either end of the range settles at once, with no animation; writing the value a
    // field already holds does nothing.
    if (v == field) return;
    field = v;
    Settle();
  };
  switch (id) {
    case PR_SOURCE:
      Invalidate();
      picture_.Load(Owner(), Id(), AsStr(value));
      RecomputeSize();
      return;
    case PR_MIN: bound(min_, AsInt(value)); return;
    case PR_MAX: bound(max_, AsInt(value)); return;
    case PR_VALUE: SetValue(AsInt(value)); return;
    case PR_ORIENTATION:
      orientation_ = static_cast<std::uint8_t>(AsInt(value));
      RecomputeSize();
      return;
    case PR_ALPHA:
      alpha_ = AsInt(value);
      Invalidate();
      return;
    case PR_DURATION: duration_ = AsInt(value); return;
    case PR_DELAY: delay_ = AsInt(value); return;
    case PR_REVERSE:
      reverse_ = AsBool(value);
      Invalidate();
      return;
    case PR_BARSIZE:
      bar_size_ = AsInt(value);
      RecomputeSize();
      return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestGauge::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.LString(picture_.Name());
  // The raw value_ is saved rather than Value(), so a value outside the range is kept across a
  // save and load.
  for (std::int32_t v : {min_, max_, value_, alpha_}) out.I32(v);
  out.Bool(IsPaused());
  out.U8(orientation_);
  out.I32(duration_);
  out.I32(delay_);
  out.Bool(reverse_);
  // Later fields are written only for newer versions: the idle handler above 124 and the bar size
  // above 127.
  if (version > 124) out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
  if (version > 127) out.I32(bar_size_);
}

void TKestGauge::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  for (std::int32_t* v : {&min_, &max_, &value_, &alpha_}) *v = in.I32();
  stored_[PR_PAUSED] = in.Bool();
  orientation_ = in.U8();
  duration_ = in.I32();
  delay_ = in.I32();
  reverse_ = in.Bool();
  if (version > 124) stored_[PR_ONIDLE] = in.LString();
  if (version > 127) bar_size_ = in.I32();
  // The picture is loaded only after the orientation and bar size are read, because RecomputeSize
  // needs them.
  picture_.Load(Owner(), Id(), source);
  RecomputeSize();
  Settle();  // a loaded gauge shows its value without animating
}

}  // namespace kest
