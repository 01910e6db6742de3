// The date and time functions. Their arguments and results are date-time values (date_time.h):
// days since 30 December 1899, the time of day as the fraction.

#include <array>

#include "core/cp932.h"
#include "params/date_time.h"
#include "params/sys_func_man.h"

namespace kest {

namespace {

void EncodeDateFunction(const FunctionCall& call) { call.ResultFloat(EncodeDate(call.Int(0), call.Int(1), call.Int(2))); }
void EncodeTimeFunction(const FunctionCall& call) { call.ResultFloat(EncodeTime(call.Int(0), call.Int(1), call.Int(2))); }

// DecodeDate(value, year, month, day) and DecodeTime(value, hour, minute, second): the three
// variables take the parts; the result stays unset.
template <std::int32_t DecodedDateTime::*A, std::int32_t DecodedDateTime::*B, std::int32_t DecodedDateTime::*C>
void DecodeInto(const FunctionCall& call) {
  const DecodedDateTime decoded = DecodeDateTime(call.Float(0));
  call.Modifiable(1).SetInt(decoded.*A);
  call.Modifiable(2).SetInt(decoded.*B);
  call.Modifiable(3).SetInt(decoded.*C);
}

template <std::int32_t DecodedDateTime::*Part>
void GetPart(const FunctionCall& call) {
  call.ResultInt(DecodeDateTime(call.Float(0)).*Part);
}

void GetWeekStr(const FunctionCall& call) {
  static constexpr const char* kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  call.ResultStr(kNames[DecodeDateTime(call.Float(0)).week - 1]);
}

void GetWeekJStr(const FunctionCall& call) {
  static const std::array<std::string, 7> kNames = [] {
    std::array<std::string, 7> names;
    const char* utf8[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = cp932::FromUtf8(utf8[i]);
    return names;
  }();
  call.ResultStr(kNames[static_cast<std::size_t>(DecodeDateTime(call.Float(0)).week - 1)]);
}

using D = DecodedDateTime;

}  // namespace

void AddDateFunctions(FunctionHandlers& handlers) {
  handlers[51] = EncodeDateFunction;
  handlers[52] = EncodeTimeFunction;
  handlers[53] = DecodeInto<&D::year, &D::month, &D::day>;
  handlers[54] = DecodeInto<&D::hour, &D::minute, &D::second>;
  handlers[55] = GetPart<&D::year>;
  handlers[56] = GetPart<&D::month>;
  handlers[57] = GetPart<&D::day>;
  handlers[58] = GetPart<&D::hour>;
  handlers[59] = GetPart<&D::minute>;
  handlers[60] = GetPart<&D::second>;
  handlers[61] = GetPart<&D::week>;
  handlers[62] = GetWeekStr;
  handlers[63] = GetWeekJStr;
}

}  // namespace kest
