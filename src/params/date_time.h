#pragma once
// Date-time values as scripts hold them: a real whose integer part counts days since 30 December
// 1899 and whose fraction is the time of day (0.5 is noon). Before that day the integer part
// still names the day and the fraction, taken positive, the time: -1.25 is 29 December 1899,
// 6:00. Years run from 1 to 9999.

#include <cstdint>

namespace kest {

struct DecodedDateTime {
  std::int32_t year = 0, month = 0, day = 0;
  std::int32_t week = 0;  // 1 = Sunday .. 7 = Saturday
  std::int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The day of year/month/day; an impossible date raises KestError naming the three values.
long double EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day);
// The time of hour:minute:second; an hour of 24 or more, a minute or second of 60 or more, or a
// negative value raises KestError naming the three values.
long double EncodeTime(std::int32_t hour, std::int32_t minute, std::int32_t second);
// Day and time from one total of milliseconds (the value rounded to the nearest millisecond, a
// half to the even one), so every time EncodeTime makes decodes to its own second. A value
// outside the years 1 to 9999 (or not a number) raises KestError naming it.
DecodedDateTime DecodeDateTime(long double value);

}  // namespace kest
