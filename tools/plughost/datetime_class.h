// DateTime and TimeZone: Xojo's classes, written in the script language
// (library_classes.cpp adds them to a program), with the calendar and the
// system's clock and zone rules as Library builtins below.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kTimeZoneMembers;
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

}  // namespace plughost
