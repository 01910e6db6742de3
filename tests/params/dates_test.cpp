/*
 * Tests the script's date and time functions, which hold a moment as a floating-point count of
 * days from 30 December 1899, with the fraction as the time of day. Each expression goes through
 * Engine::Eval, and a failing call comes back as std::nullopt with its message left in last_error.
 * Further tests check decoding into script variables and that every second of a day survives
 * encoding and decoding.
 */
#include <gtest/gtest.h>

#include "expression_support.h"
#include "params/date_time.h"

namespace kest {
namespace {

using testing::Engine;
using testing::Sjis;

TEST(DateFunctions, CountDaysFromTheThirtiethOfDecember1899) {
  Engine e;
  const struct {
    const char* text;
    // The expected text is written in UTF-8 and converted with Sjis before it is compared with
    // what Eval returns.
    std::optional<std::string> result;  // UTF-8; none: the call fails
  } cases[] = {
      {"GetWeek(0.0)", "7"},  // 30 December 1899 was a Saturday
      {"GetWeekStr(0.0)", "Saturday"},
      {"GetWeekJStr(0.0)", "土"},
      {"GetWeekJStr(1.0)", "日"},
      {"EncodeDate(2000, 1, 1)", "36526"},
      {"EncodeDate(1, 1, 1)", "-693593"},
      {"EncodeDate(9999, 12, 31)", "2958465"},
      {"GetYear(36526.75)", "2000"},
      {"GetHour(36526.75)", "18"},
      {"GetDay(-1.25)", "29"},  // before the epoch the fraction, taken positive, is the time
      {"GetHour(-1.25)", "6"},
      {"GetMonth(EncodeDate(2024, 2, 29))", "2"},
      {"EncodeTime(12, 0, 0)", "0.5"},
      {"GetSec(EncodeTime(23, 59, 59))", "59"},
      {"EncodeDate(2023, 2, 29)", std::nullopt},
      {"EncodeDate(0, 1, 1)", std::nullopt},
      {"EncodeDate(10000, 1, 1)", std::nullopt},
      {"EncodeTime(24, 0, 0)", std::nullopt},
      {"EncodeTime(0, 60, 0)", std::nullopt},
      {"EncodeTime(0, 0, -1)", std::nullopt},
      {"GetYear(2958466.0)", std::nullopt},
      {"GetYear(-693594.0)", std::nullopt},
      {"GetYear(1.0E300)", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> expected = c.result ? std::optional(Sjis(*c.result)) : std::nullopt;
    EXPECT_EQ(e.Eval(c.text), expected) << c.text;
  }
  EXPECT_EQ(e.Eval("EncodeDate(2023, 2, 30)"), std::nullopt);
  // last_error holds cp932 text, so it is converted to UTF-8 to compare it with the literal.
  EXPECT_EQ(cp932::ToUtf8(e.last_error), "日付が不正です(2023年2月30日)");  // names the values
}

TEST(DateFunctions, DecodeIntoVariables) {
  Engine e;
  e.Var("y", PT_INT);
  e.Var("m", PT_INT);
  e.Var("d", PT_INT);
  // The 23 added hours change only the fraction, so DecodeDate still yields 31 December 1999.
  ASSERT_TRUE(e.Eval("DecodeDate(EncodeDate(1999, 12, 31) + EncodeTime(23, 0, 0), y, m, d)"));
  EXPECT_EQ(e.Get("y").AsInt(), 1999);
  EXPECT_EQ(e.Get("m").AsInt(), 12);
  EXPECT_EQ(e.Get("d").AsInt(), 31);
  // The same three integer variables take hour, minute and second here.
  ASSERT_TRUE(e.Eval("DecodeTime(EncodeTime(7, 8, 9), y, m, d)"));
  EXPECT_EQ(e.Get("y").AsInt(), 7);
  EXPECT_EQ(e.Get("m").AsInt(), 8);
  EXPECT_EQ(e.Get("d").AsInt(), 9);
}

// Every second of a day survives EncodeTime and DecodeDateTime, though most of them are no exact
// binary fraction; on dates far from the epoch too.
TEST(DateFunctions, EveryTimeOfDayRoundTrips) {
  // The epoch, 1 January 2000, and the last and first days that EncodeDate accepts.
  for (const long double day : {0.0L, 36526.0L, 2958465.0L, -693593.0L}) {
    for (std::int32_t s = 0; s < 86400; ++s) {
      const long double time = EncodeTime(s / 3600, s / 60 % 60, s % 60);
      // Before the epoch the time is subtracted: the fraction, taken positive, is the time there,
      // so -1.25 is 29 December at 06:00.
      const long double value = day < 0 ? day - time : day + time;
      const DecodedDateTime decoded = DecodeDateTime(value);
      // For example, s = 3661 is EncodeTime(1, 1, 1) and must decode to 3600 + 60 + 1.
      ASSERT_EQ(decoded.hour * 3600 + decoded.minute * 60 + decoded.second, s) << static_cast<double>(day);
      ASSERT_EQ(decoded.millisecond, 0);
    }
  }
}

}  // namespace
}  // namespace kest
