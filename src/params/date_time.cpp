/*
 * Converts between calendar fields and the day-count reals of date_time.h, using the std::chrono
 * civil calendar counted from a fixed day zero. The encoders check their arguments and raise
 * KestError through Fail with the three values. DecodeDateTime range-checks, rounds once to a
 * whole millisecond, and splits that total into the day and the time of day.
 */
#include "params/date_time.h"

#include <chrono>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "params/conversions.h"
#include "params/messages.h"

namespace kest {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);
// 1 January 0001 and 31 December 9999 as day numbers.
constexpr std::int64_t kFirstDay = (sys_days(year(1) / January / 1) - kEpoch).count();
constexpr std::int64_t kLastDay = (sys_days(year(9999) / December / 31) - kEpoch).count();

[[noreturn]] void Fail(ParamsMessage message, std::int32_t a, std::int32_t b, std::int32_t c) {
  throw KestError(FillMessage(Message(message), {IntToText(a), IntToText(b), IntToText(c)}));
}

}  // namespace

long double EncodeDate(std::int32_t y, std::int32_t m, std::int32_t d) {
  // Checked before the casts to unsigned, which would turn a negative month or day into a large
  // one.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) Fail(ParamsMessage::BadDate, y, m, d);
  const year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  // ok() refuses a day past its month's end: 2023, 2, 29 raises.
  if (!date.ok()) Fail(ParamsMessage::BadDate, y, m, d);
  // 1 January 1900 gives 2.
  return static_cast<long double>((sys_days(date) - kEpoch).count());
}

long double EncodeTime(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60)
    Fail(ParamsMessage::BadTime, hour, minute, second);
  // 6:00:00 is 21,600,000 ms, which is 0.25 of a day.
  const std::int64_t ms = (std::int64_t{hour} * 3600 + minute * 60 + second) * 1000;
  return static_cast<long double>(ms) / kMsPerDay;
}

DecodedDateTime DecodeDateTime(long double value) {
  // The range check comes first, so the product below stays far inside 64 bits.
  if (!std::isfinite(value) || value <= static_cast<long double>(kFirstDay - 1) ||
      value >= static_cast<long double>(kLastDay + 1))
    throw KestError(FillMessage(Message(ParamsMessage::DateOutOfRange), {FloatToText(value)}));
  const auto total = static_cast<std::int64_t>(RoundHalfEven(value * kMsPerDay));
  // -1.25 gives a total of -108,000,000 ms and day -1, which is 29 December 1899.
  const std::int64_t day_number = total / kMsPerDay;  // toward zero: the day the integer part names
  // A value a hair below the first day or the day after the last rounds onto it.
  if (day_number < kFirstDay || day_number > kLastDay)
    throw KestError(FillMessage(Message(ParamsMessage::DateOutOfRange), {FloatToText(value)}));
  std::int64_t ms = total % kMsPerDay;
  // The remainder takes the dividend's sign. -21,600,000 becomes 21,600,000, that is 6:00, so the
  // fraction counts as positive.
  if (ms < 0) ms = -ms;
  const year_month_day date{kEpoch + days(day_number)};
  DecodedDateTime decoded;
  decoded.year = static_cast<int>(date.year());
  decoded.month = static_cast<std::int32_t>(static_cast<unsigned>(date.month()));
  decoded.day = static_cast<std::int32_t>(static_cast<unsigned>(date.day()));
  // c_encoding counts Sunday as 0, so the week runs from 1 to 7.
  decoded.week = static_cast<std::int32_t>(weekday(sys_days(date)).c_encoding()) + 1;
  decoded.hour = static_cast<std::int32_t>(ms / 3'600'000);
  decoded.minute = static_cast<std::int32_t>(ms / 60'000 % 60);
  decoded.second = static_cast<std::int32_t>(ms / 1000 % 60);
  decoded.millisecond = static_cast<std::int32_t>(ms % 1000);
  return decoded;
}

}  // namespace kest
