// DateTime and TimeZone: Xojo's classes, written in the script language
// (library_classes.cpp adds them to a program), with the calendar and the
// system's clock and zone rules as Library builtins below.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kTimeZoneMembers;
extern const char* const kDateIntervalMembers;
extern const char* const kDateTimeMembers;

// Library.Now(): the system's clock as [seconds from 1970 GMT, nanoseconds].
Value ClockNow(BuiltinCall& call);
// Library.LocalOffset(seconds): the system zone's distance from GMT, in
// seconds, at that moment (seconds from 1970 GMT).
Value LocalOffset(BuiltinCall& call);
// Library.LocalZoneName(): the system zone's name ("Europe/Berlin"), or
// "" when the system does not say.
Value LocalZoneName(BuiltinCall& call);
// Library.CivilSeconds(y, m, d, h, mi, s): the seconds from 1970 of that
// wall-clock time read as GMT; InvalidArgumentException for a day or time
// that does not exist.
Value CivilSeconds(BuiltinCall& call);
// Library.Civil(seconds): the wall-clock reading of seconds from 1970 read
// as GMT: [year, month, day, hour, minute, second, day of week (1 is
// Sunday), day of year].
Value Civil(BuiltinCall& call);
// Library.FormatMoment(moment, secondsFromGMT, locale, dateStyle,
// timeStyle): the moment as the locale writes it, in DateTime.FormatStyles.
Value FormatMoment(BuiltinCall& call);

// Library.ShiftCivil(wallClock, years, months, days): the wall-clock
// reading (seconds from 1970 read as GMT) that many years, months and days
// on, the day kept to the length of the month reached.
Value ShiftCivil(BuiltinCall& call);
// Library.CivilDifference(fromWall, fromNanoseconds, toWall, toNanoseconds):
// [years, months, days, hours, minutes, seconds, nanoseconds] from one
// wall-clock reading to the other, whole months first; all negative when
// the second is earlier.
Value CivilDifference(BuiltinCall& call);
// Library.SQLFields(text): [year, month, day, hour, minute, second] of
// YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS;
// InvalidArgumentException for other text.
Value SQLFields(BuiltinCall& call);
// Library.FormatPattern(moment, nanoseconds, secondsFromGMT, pattern): the
// moment on that wall clock in a pattern of Unicode's date fields.
Value FormatPattern(BuiltinCall& call);

}  // namespace plughost
