/*
 * Gives scripts their time zones, date intervals and date-times. The classes' members are script
 * text held in string constants, and the calendar arithmetic and formatting they call for through
 * Library is done by the native functions after them. Two kinds of seconds run through the code: a
 * moment, counted from 1970 GMT, and a wall-clock reading, which is the moment plus the zone's
 * offset and is split into fields as if it were GMT. A DateTime stores the moment, asks its zone
 * for the offset, and has the wall clock broken into fields once, when it is set up. The native
 * functions keep no state between calls, so script and native code are tied by the order of the
 * arguments and of the integers in the returned arrays.
 */
#include "datetime_class.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <climits>
#include <unicode/udat.h>
#include <unicode/ustring.h>
#include <unistd.h>
#endif

namespace plughost {

// A zone is GMT at a fixed distance, or the system's own with its rules
// (summer time included) asked of the C library for each moment.
const char* const kTimeZoneMembers = R"(
Private Fixed As Boolean
Private Offset As Integer
Private ZoneName As String

Sub Constructor()
  ZoneName = Library.LocalZoneName
End Sub

Sub Constructor(name As String)
  If name = "GMT" Or name = "UTC" Or name = "Etc/UTC" Or name = "Etc/GMT" Then
    Fixed = True
    ZoneName = name
  ElseIf name <> "" And name = Library.LocalZoneName Then
    ZoneName = name
  Else
    Raise New InvalidArgumentException("plughost knows the zones GMT, UTC and the system's own (" + Library.LocalZoneName + "), not " + name)
  End If
End Sub

Sub Constructor(secondsFromGMT As Integer)
  Fixed = True
  Offset = secondsFromGMT
  ZoneName = "GMT"
  If secondsFromGMT <> 0 Then
    Var distance As Integer = If(secondsFromGMT < 0, -secondsFromGMT, secondsFromGMT) \ 60
    ZoneName = "GMT" + If(secondsFromGMT < 0, "-", "+") + Format(distance \ 60, "00") + ":" + Format(distance Mod 60, "00")
  End If
End Sub

Shared Function Current() As TimeZone
  Return New TimeZone
End Function

Property Name As String
  Get
    Return ZoneName
  End Get
End Property

Property SecondsFromGMT As Integer
  Get
    Var clock() As Integer = Library.Now
    Return SecondsFromGMTAt(clock(0))
  End Get
End Property

' The distance at a moment (seconds from 1970 GMT).
Function SecondsFromGMTAt(moment As Integer) As Integer
  If Fixed Then Return Offset
  Return Library.LocalOffset(moment)
End Function

' The moment a wall-clock reading (seconds from 1970 read as GMT) is here.
Function MomentOf(wallClock As Integer) As Integer
  If Fixed Then Return wallClock - Offset
  Var moment As Integer = wallClock - Library.LocalOffset(wallClock)
  Return wallClock - Library.LocalOffset(moment)
End Function
)";

// A span of the calendar and the clock, each part counted on its own (1
// month and 2 days, not a number of seconds); negative parts go back.
const char* const kDateIntervalMembers = R"(
Years As Integer
Months As Integer
Days As Integer
Hours As Integer
Minutes As Integer
Seconds As Integer
NanoSeconds As Integer

Sub Constructor(Optional years As Integer = 0, Optional months As Integer = 0, Optional days As Integer = 0, Optional hours As Integer = 0, Optional minutes As Integer = 0, Optional seconds As Integer = 0, Optional nanoseconds As Integer = 0)
  Self.Years = years
  Self.Months = months
  Self.Days = days
  Self.Hours = hours
  Self.Minutes = minutes
  Self.Seconds = seconds
  Self.NanoSeconds = nanoseconds
End Sub
)";

// Nanoseconds stays within 0 to 999999999, with Moment rounded down: -0.25 seconds becomes moment
// -1 and 750000000. Rounding the fraction can give a full 1000000000, which Init carries into the
// moment. Fields is filled by Init alone, so a change of Moment or Zone must go through Init,
// while Now may set Nanoseconds afterwards because no field depends on it. Shifted corrects its
// carry because the integer division cuts toward zero: -1 nanosecond gives carry 0, lowered to -1,
// which leaves 999999999.
const char* const kDateTimeMembers = R"(
Enum FormatStyles
  Short
  Medium
  Long
  Full
  None
End Enum

Private Moment As Integer
Private Nanoseconds As Integer
Private Zone As TimeZone
Private Fields() As Integer

Sub Constructor(secondsFrom1970 As Double, Optional zone As TimeZone)
  Var whole As Integer = Floor(secondsFrom1970)
  Init(whole, Round((secondsFrom1970 - whole) * 1000000000), zone)
End Sub

Sub Constructor(year As Integer, month As Integer, day As Integer, Optional hour As Integer = 0, Optional minute As Integer = 0, Optional second As Integer = 0, Optional nanosecond As Integer = 0, Optional zone As TimeZone)
  If nanosecond < 0 Or nanosecond > 999999999 Then
    Raise New InvalidArgumentException("a nanosecond is from 0 to 999999999, not " + Str(nanosecond))
  End If
  If zone Is Nil Then zone = New TimeZone
  Init(zone.MomentOf(Library.CivilSeconds(year, month, day, hour, minute, second)), nanosecond, zone)
End Sub

Private Sub Init(moment As Integer, nanoseconds As Integer, zone As TimeZone)
  If nanoseconds >= 1000000000 Then
    moment = moment + 1
    nanoseconds = nanoseconds - 1000000000
  End If
  Self.Moment = moment
  Self.Nanoseconds = nanoseconds
  Self.Zone = If(zone Is Nil, New TimeZone, zone)
  Fields = Library.Civil(moment + Self.Zone.SecondsFromGMTAt(moment))
End Sub

' The SQL forms, YYYY-MM-DD with HH:MM or HH:MM:SS after a space or not,
' whatever the locale; InvalidArgumentException for any other text.
Shared Function FromString(text As String, Optional locale As Locale, Optional zone As TimeZone) As DateTime
  #Pragma Unused locale
  Var f() As Integer = Library.SQLFields(text)
  Return New DateTime(f(0), f(1), f(2), f(3), f(4), f(5), 0, zone)
End Function

Shared Function Now() As DateTime
  Var clock() As Integer = Library.Now
  Var d As New DateTime(clock(0))
  d.Nanoseconds = clock(1)
  Return d
End Function

Property SecondsFrom1970 As Double
  Get
    Return Moment + Nanoseconds / 1000000000
  End Get
End Property

Property Year As Integer
  Get
    Return Fields(0)
  End Get
End Property

Property Month As Integer
  Get
    Return Fields(1)
  End Get
End Property

Property Day As Integer
  Get
    Return Fields(2)
  End Get
End Property

Property Hour As Integer
  Get
    Return Fields(3)
  End Get
End Property

Property Minute As Integer
  Get
    Return Fields(4)
  End Get
End Property

Property Second As Integer
  Get
    Return Fields(5)
  End Get
End Property

Property Nanosecond As Integer
  Get
    Return Nanoseconds
  End Get
End Property

Property DayOfWeek As Integer
  Get
    Return Fields(6)
  End Get
End Property

Property DayOfYear As Integer
  Get
    Return Fields(7)
  End Get
End Property

Property Timezone As TimeZone
  Get
    Return Zone
  End Get
End Property

Property SQLDate As String
  Get
    Return Format(Fields(0), "0000") + "-" + Format(Fields(1), "00") + "-" + Format(Fields(2), "00")
  End Get
End Property

Property SQLDateTime As String
  Get
    Return SQLDate + " " + Format(Fields(3), "00") + ":" + Format(Fields(4), "00") + ":" + Format(Fields(5), "00")
  End Get
End Property

' With a locale, the date and the time as the locale writes them in the
' styles given; without one, SQLDateTime.
Function ToString(Optional locale As Locale, Optional dateStyle As Integer = 1, Optional timeStyle As Integer = 1) As String
  If locale Is Nil Then Return SQLDateTime
  Return Library.FormatMoment(Moment, Zone.SecondsFromGMTAt(Moment), locale.Identifier, dateStyle, timeStyle)
End Function

' The date moves on the calendar of the wall clock in the DateTime's zone
' (a month from January 31 is the last day of February), then the time by
' the clock.
Private Function Shifted(interval As DateInterval, direction As Integer) As DateTime
  If interval Is Nil Then Raise New NilObjectException("the DateInterval is Nil")
  Var wall As Integer = Library.ShiftCivil(Moment + Zone.SecondsFromGMTAt(Moment), direction * interval.Years, direction * interval.Months, direction * interval.Days)
  Var seconds As Integer = Zone.MomentOf(wall) + direction * (interval.Hours * 3600 + interval.Minutes * 60 + interval.Seconds)
  Var nanos As Integer = Nanoseconds + direction * interval.NanoSeconds
  Var carry As Integer = nanos \ 1000000000
  If nanos < carry * 1000000000 Then carry = carry - 1
  Var d As New DateTime(0, Zone)
  d.Init(seconds + carry, nanos - carry * 1000000000, Zone)
  Return d
End Function

Function AddInterval(Optional years As Integer = 0, Optional months As Integer = 0, Optional days As Integer = 0, Optional hours As Integer = 0, Optional minutes As Integer = 0, Optional seconds As Integer = 0, Optional nanoseconds As Integer = 0) As DateTime
  Return Shifted(New DateInterval(years, months, days, hours, minutes, seconds, nanoseconds), 1)
End Function

Function SubtractInterval(Optional years As Integer = 0, Optional months As Integer = 0, Optional days As Integer = 0, Optional hours As Integer = 0, Optional minutes As Integer = 0, Optional seconds As Integer = 0, Optional nanoseconds As Integer = 0) As DateTime
  Return Shifted(New DateInterval(years, months, days, hours, minutes, seconds, nanoseconds), -1)
End Function

Function Operator_Add(interval As DateInterval) As DateTime
  Return Shifted(interval, 1)
End Function

Function Operator_Subtract(interval As DateInterval) As DateTime
  Return Shifted(interval, -1)
End Function

' The span from other to this DateTime, both read on this one's wall clock:
' whole years and months first, then days and the time; every part
' negative when other is later.
Function Operator_Subtract(other As DateTime) As DateInterval
  If other Is Nil Then Raise New NilObjectException("the DateTime is Nil")
  Var offset As Integer = Zone.SecondsFromGMTAt(Moment)
  Var f() As Integer = Library.CivilDifference(other.Moment + Zone.SecondsFromGMTAt(other.Moment), other.Nanoseconds, Moment + offset, Nanoseconds)
  Return New DateInterval(f(0), f(1), f(2), f(3), f(4), f(5), f(6))
End Function

' A pattern of Unicode's date fields (yyyy-MM-dd HH:mm:ss, EEEE, MMMM,
' 'quoted text'); names are English whatever the locale.
Function ToString(pattern As String, Optional locale As Locale) As String
  #Pragma Unused locale
  Return Library.FormatPattern(Moment, Nanoseconds, Zone.SecondsFromGMTAt(Moment), pattern)
End Function

Function Operator_Compare(other As DateTime) As Integer
  If other Is Nil Then Return 1
  If Moment <> other.Moment Then Return If(Moment < other.Moment, -1, 1)
  If Nanoseconds <> other.Nanoseconds Then Return If(Nanoseconds < other.Nanoseconds, -1, 1)
  Return 0
End Function
)";

namespace {

using Call = BuiltinCall;

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar
// (Howard Hinnant's days_from_civil), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the year before, so that a leap day is the last day
  // of its year and shifts no later month.
  y -= m <= 2;
  // Division cuts toward zero, so a negative year is first moved down by 399 to land in the right
  // block of 400 years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, counted from March: April is (153 + 2) / 5 = 31 and May is (306 + 2) /
  // 5 = 61, which follows the run of 31 and 30 day months without a table.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A block of 400 years has 146097 days, and 719468 is the distance from 0000-03-01 to
  // 1970-01-01. For 1970-01-01 itself the era is 4, the year in it 369 and the day of the year
  // 306, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Date {
  int64_t year, month, day;
};

// Undoes DaysFromCivil by the same steps backward: the block of 400 years, the year in it, the day
// counted from March 1, then month and day. Days before 1970 are negative and work too.
Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on the final day of a
  // block: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp runs from 0 for March to 11 for February; the last two belong to the next calendar year,
  // which the return adds back.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool Leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be from 1 to 12, since it indexes the table unchecked. CivilSeconds tests
// it first and ShiftMonths works it out as a remainder.
int64_t DaysIn(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// Rounds down where plain division cuts toward zero, so that times before 1970 fall on the right
// day: -1 second is day -1, and the remainder taken from it is 86399, or 23:59:59 on 1969-12-31.
// The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The script reads these arrays by position, so the order of the values is part of each function's
// contract.
ArrayRef Integers(std::initializer_list<int64_t> values) {
  auto array = ArrayRef::Make();
  for (const int64_t v : values) array->items.push_back(v);
  return array;
}

// The years a DateTime covers: enough for any calendar use, and far from
// where the seconds would overflow.
constexpr int64_t kFirstYear = 1, kLastYear = 9999;

}  // namespace

// Seconds and the nanoseconds left over, in that order. Rounding down keeps the second value from
// 0 to 999999999 even with a clock set before 1970.
Value ClockNow(Call&) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return Integers({FloorDiv(nanos, 1000000000), nanos - FloorDiv(nanos, 1000000000) * 1000000000});
}

// The offset in force at the given moment, in seconds and positive east of GMT, so the same zone
// can answer differently in summer and winter. A moment the C library cannot convert counts as
// GMT.
Value LocalOffset(Call& c) {
  const std::time_t moment = static_cast<std::time_t>(c.integer(0));
  std::tm local{};
#if defined(_WIN32)
  if (localtime_s(&local, &moment) != 0) return int64_t{0};
  std::tm gmt{};
  if (gmtime_s(&gmt, &moment) != 0) return int64_t{0};
  // The distance is the local reading less the GMT one, both read as GMT.
  return static_cast<int64_t>(_mkgmtime(&local) - _mkgmtime(&gmt));
#else
  if (!localtime_r(&moment, &local)) return int64_t{0};
  return static_cast<int64_t>(local.tm_gmtoff);
#endif
}

// The TZ variable goes before the system setting, without the leading colon it may have. When no
// name can be found the result is empty, which the TimeZone constructor tests for so that an empty
// name does not match.
Value LocalZoneName(Call&) {
  if (const char* tz = std::getenv("TZ"); tz && *tz) return Str(std::string_view(tz[0] == ':' ? tz + 1 : tz));
#if !defined(_WIN32)
  // /etc/localtime links to the zone's file under .../zoneinfo/.
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the length it returns is what bounds the path.
  const ssize_t size = readlink("/etc/localtime", target, sizeof target - 1);
  if (size > 0) {
    const std::string_view path(target, static_cast<size_t>(size));
    const size_t at = path.find("zoneinfo/");
    // The 9 is the length of \"zoneinfo/\": a link to /usr/share/zoneinfo/Europe/Paris gives
    // Europe/Paris.
    if (at != std::string_view::npos) return Str(path.substr(at + 9));
  }
#endif
  return Str();
}

// Turns a date and time of day into a wall-clock reading with no zone applied; the script passes
// it to MomentOf to get the moment. The checks stand one after another and count on Raise not
// returning.
Value CivilSeconds(Call& c) {
  const int64_t y = c.integer(0), m = c.integer(1), d = c.integer(2);
  const int64_t h = c.integer(3), mi = c.integer(4), s = c.integer(5);
  if (y < kFirstYear || y > kLastYear) c.Raise("InvalidArgumentException", "a year is from 1 to 9999, not " + std::to_string(y));
  if (m < 1 || m > 12) c.Raise("InvalidArgumentException", "a month is from 1 to 12, not " + std::to_string(m));
  // Year and month are checked before this, because DaysIn needs a valid month to index its table
  // and the year to settle February.
  if (d < 1 || d > DaysIn(y, m))
    c.Raise("InvalidArgumentException", "month " + std::to_string(m) + " of " + std::to_string(y) + " has no day " + std::to_string(d));
  // A second of 60 is refused, as the 86400-second days used throughout have no place for a leap
  // second.
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    c.Raise("InvalidArgumentException",
            std::to_string(h) + ":" + std::to_string(mi) + ":" + std::to_string(s) + " is not a time of day");
  return DaysFromCivil(y, m, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The way back from CivilSeconds, with the weekday and the day of the year added. DateTime keeps
// the eight values as its Fields and reads them by index, so their order must hold. Since Init
// calls this, a moment outside the years 1 to 9999 cannot become a DateTime.
Value Civil(Call& c) {
  const int64_t seconds = c.integer(0);
  const int64_t days = FloorDiv(seconds, 86400);
  // From 0 to 86399 for negative seconds as well, because the days were rounded down.
  const int64_t inDay = seconds - days * 86400;
  const Date date = CivilFromDays(days);
  if (date.year < kFirstYear || date.year > kLastYear)
    c.Raise("OutOfBoundsException", "the moment is outside the years 1 to 9999");
  // The remainder of days + 4 by 7, rounded down so that it stays from 0 to 6. Day 0 gives 4, and
  // day -5 gives 7 - 5 + 4 = 6, a Saturday. The result array adds 1, so scripts see 1 for Sunday
  // to 7 for Saturday.
  const int64_t weekday = FloorDiv(days + 4, 7) * -7 + days + 4;  // 1970-01-01 was a Thursday
  const int64_t dayOfYear = days - DaysFromCivil(date.year, 1, 1) + 1;
  return Integers({date.year, date.month, date.day, inDay / 3600, inDay / 60 % 60, inDay % 60, weekday + 1, dayOfYear});
}

// The styles in DateTime.FormatStyles' order: Short, Medium, Long, Full, None.
Value FormatMoment(Call& c) {
  const std::string_view id = c.text(2);
  const auto style = [&](size_t i) {
    const int64_t s = c.integer(i);
    if (s < 0 || s > 4) c.Raise("InvalidArgumentException", "a FormatStyle is from 0 to 4, not " + std::to_string(s));
    return static_cast<int>(s);
  };
  // Both styles are checked before either is used, so a wrong time style raises before any text is
  // made.
  const int dateStyle = style(3), timeStyle = style(4);
#if defined(_WIN32)
  // Windows writes the fields it is given and applies no zone, so the offset is added here and the
  // fields are worked out from the wall clock.
  const int64_t wallClock = c.integer(0) + c.integer(1);
  const int64_t days = FloorDiv(wallClock, 86400);
  const int64_t inDay = wallClock - days * 86400;
  const Date date = CivilFromDays(days);
  SYSTEMTIME when{};
  when.wYear = static_cast<WORD>(date.year);
  when.wMonth = static_cast<WORD>(date.month);
  when.wDay = static_cast<WORD>(date.day);
  when.wHour = static_cast<WORD>(inDay / 3600);
  when.wMinute = static_cast<WORD>(inDay / 60 % 60);
  when.wSecond = static_cast<WORD>(inDay % 60);
  // Widens byte by byte, which is right for identifiers in ASCII such as en-US.
  std::wstring name(id.begin(), id.end());
  std::string out;
  // size counts the terminating zero, so 0 is a failed call and 1 an empty text; neither adds
  // anything. A space goes between the date and the time when both are there.
  const auto append = [&](int size, const wchar_t* text) {
    if (size <= 1) return;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The length of -1 makes the byte count include the terminating zero, which the string must
    // not count as its own.
    std::string piece(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, piece.data(), bytes, nullptr, nullptr);
    if (!out.empty()) out += ' ';
    out += piece;
  };
  wchar_t text[128];
  // A style of 4 leaves its part out. Medium, Long and Full share the long date here, and for the
  // time they differ from Short by showing seconds.
  if (dateStyle != 4)
    append(GetDateFormatEx(name.c_str(), dateStyle == 0 ? DATE_SHORTDATE : DATE_LONGDATE, &when, nullptr, text, 128,
                           nullptr),
           text);
  if (timeStyle != 4)
    append(GetTimeFormatEx(name.c_str(), timeStyle == 0 ? TIME_NOSECONDS : 0, &when, nullptr, text, 128), text);
  return Str(out);
#else
  // Indexed by the style number, so the order must match the script's enum.
  static constexpr UDateFormatStyle kStyles[] = {UDAT_SHORT, UDAT_MEDIUM, UDAT_LONG, UDAT_FULL, UDAT_NONE};
  // With both parts left out there is nothing to write, so the formatter is not opened.
  if (dateStyle == 4 && timeStyle == 4) return Str();
  // The zone as its distance from GMT, so that the wall clock is the DateTime's own.
  const int64_t offset = c.integer(1);
  // The sign is kept apart, since the remainder of a negative number would be negative. An offset
  // of -12600 gives 210 minutes and the zone GMT-03:30; seconds of the offset are dropped.
  const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, "GMT%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  UChar zoneId[32];
  u_uastrcpy(zoneId, zone);
  // Locale.Raw is ICU's root locale ("" would be the environment's).
  std::string locale(id.empty() ? std::string_view("root") : id);
  // Turns en-US into en_US, the form ICU uses for its locale names.
  for (char& ch : locale)
    if (ch == '-') ch = '_';
  UErrorCode status = U_ZERO_ERROR;
  // udat_open takes the time style before the date style, the reverse of this function's own
  // arguments.
  UDateFormat* format = udat_open(kStyles[timeStyle], kStyles[dateStyle], locale.c_str(), zoneId, -1, nullptr, 0, &status);
  if (U_FAILURE(status) || !format) c.Raise("InvalidArgumentException", "no locale is named " + std::string(id));
  UChar text[256];
  status = U_ZERO_ERROR;
  // ICU counts in milliseconds from 1970 GMT. The moment goes in without the offset, as the
  // formatter already has the zone and would otherwise shift it twice. Text too long for the
  // buffer sets an error status, which raises below.
  const int32_t size = udat_format(format, static_cast<UDate>(c.integer(0)) * 1000.0, text, 256, nullptr, &status);
  // Closed before the status is looked at, so that the formatter is freed when the next line
  // raises.
  udat_close(format);
  if (U_FAILURE(status)) c.Raise("InvalidArgumentException", "the moment cannot be written in " + std::string(id));
  // Each of the at most 256 UTF-16 units takes no more than 3 bytes in UTF-8, so 768 bytes would
  // do.
  char out[1024];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out, sizeof out, &written, text, size, &status);
  return U_FAILURE(status) ? Str() : Str(std::string_view(out, static_cast<size_t>(written)));
#endif
}

namespace {

// A wall-clock reading split at midnight, so that the date can move on the calendar while the time
// of day, 0 to 86399, stays as it is.
struct Wall {
  Date date;
  int64_t secondOfDay;
};

Wall WallOf(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, 86400);
  return {CivilFromDays(days), seconds - days * 86400};
}

// Undoes WallOf. The day must exist in its month; after ShiftMonths that holds for years 1 to
// 9999.
int64_t SecondsOf(const Wall& wall) {
  return DaysFromCivil(wall.date.year, wall.date.month, wall.date.day) * 86400 + wall.secondOfDay;
}

// Months on from a date, its day kept to the length of the month reached.
Wall ShiftMonths(Wall wall, int64_t months) {
  // Counts months from year 0 with January as 0. For 2024-01-31 and 1 month the total is 24289,
  // which gives year 2024, month 2 and, cut to the month's length, day 29.
  const int64_t total = wall.date.year * 12 + (wall.date.month - 1) + months;
  wall.date.year = FloorDiv(total, 12);
  wall.date.month = total - wall.date.year * 12 + 1;
  // Outside the range the day is left as it was, so a caller that can go past it must check the
  // year before using the date.
  if (wall.date.year >= kFirstYear && wall.date.year <= kLastYear)
    wall.date.day = std::min(wall.date.day, DaysIn(wall.date.year, wall.date.month));
  return wall;
}

// Parts far outside a DateTime's years would overflow the seconds.
void CheckSpan(Call& c, int64_t years, int64_t months, int64_t days) {
  // More than twice the years a DateTime covers, so a shift from one valid year to another passes.
  // ShiftCivil checks this before it multiplies years by 12 or days by 86400.
  constexpr int64_t kMostYears = 20000;
  if (years < -kMostYears || years > kMostYears || months < -12 * kMostYears || months > 12 * kMostYears ||
      days < -366 * kMostYears || days > 366 * kMostYears)
    c.Raise("OutOfBoundsException", "the interval goes past the years 1 to 9999");
}

// Reads exactly count ASCII digits, with no sign or space allowed. On false, value may hold the
// digits read so far and must not be used.
bool Digits(std::string_view text, size_t at, size_t count, int64_t& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The width counts digits without the sign, so -5 at width 2 becomes -05. A longer number is not
// cut: 2024 at width 1 stays 2024.
void Padded(std::string& out, int64_t value, size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// A name in full (4 letters of the pattern), abbreviated to three (1 to 3)
// or to its first letter (5).
void Name(std::string& out, std::string_view name, size_t count) {
  out += count == 4 ? name : name.substr(0, count == 5 ? 1 : 3);
}

}  // namespace

// Moves a wall-clock reading by years and months in one step, then by days. From 2023-01-31, 1
// month and 1 day reach February 28 and then March 1. The result is still a wall clock, which the
// script turns into a moment.
Value ShiftCivil(Call& c) {
  CheckSpan(c, c.integer(1), c.integer(2), c.integer(3));
  Wall wall = ShiftMonths(WallOf(c.integer(0)), c.integer(1) * 12 + c.integer(2));
  if (wall.date.year < kFirstYear || wall.date.year > kLastYear)
    c.Raise("OutOfBoundsException", "the moment is outside the years 1 to 9999");
  // Adding whole days to the wall clock keeps the time of day across a change to summer time. The
  // days can still pass the last valid year; Civil raises for that when the script sets up the new
  // DateTime.
  return SecondsOf(wall) + c.integer(3) * 86400;
}

// Splits the distance between two wall-clock readings into months, then days and time. It works
// from the earlier to the later and puts the sign back at the end, so the parts share one sign.
Value CivilDifference(Call& c) {
  int64_t from = c.integer(0), fromNanos = c.integer(1), to = c.integer(2), toNanos = c.integer(3);
  const bool back = to < from || (to == from && toNanos < fromNanos);
  if (back) {
    std::swap(from, to);
    std::swap(fromNanos, toNanos);
  }
  const Wall start = WallOf(from), end = WallOf(to);
  // The difference of the month numbers is the right count or one too many, so the loop below
  // steps back at most once. From 2023-01-31 to 2023-03-01 it starts at 2, finds March 31 too
  // late, and settles on 1.
  int64_t months = (end.date.year - start.date.year) * 12 + (end.date.month - start.date.month);
  const auto reached = [&](int64_t m) {
    const int64_t at = SecondsOf(ShiftMonths(start, m));
    return at < to || (at == to && fromNanos <= toNanos);
  };
  while (months > 0 && !reached(months)) --months;
  // Shifted from the start in one go, so that a short month between does not wear the day down:
  // January 31 and 2 months is March 31, not 28. With 1 month the base is February 28, and March 1
  // is 1 day on.
  const int64_t base = SecondsOf(ShiftMonths(start, months));
  int64_t seconds = to - base, nanos = toNanos - fromNanos;
  // Borrows a second. There is one to borrow: when the later nanoseconds are the smaller, reached
  // accepts just a base at least a second before the end.
  if (nanos < 0) {
    nanos += 1000000000;
    --seconds;
  }
  const int64_t sign = back ? -1 : 1;
  return Integers({sign * (months / 12), sign * (months % 12), sign * (seconds / 86400), sign * (seconds / 3600 % 24),
                   sign * (seconds / 60 % 60), sign * (seconds % 60), sign * nanos});
}

// Checks the shape of the text, not the ranges: 2023-02-31 passes here and is refused by
// CivilSeconds when FromString builds the DateTime. Parts left out stay 0.
Value SQLFields(Call& c) {
  const std::string_view text = c.text(0);
  int64_t f[6] = {0, 0, 0, 0, 0, 0};
  // The length is tested first, which keeps the fixed positions read after it inside the text.
  bool ok = (text.size() == 10 || text.size() == 16 || text.size() == 19) && Digits(text, 0, 4, f[0]) &&
            text[4] == '-' && Digits(text, 5, 2, f[1]) && text[7] == '-' && Digits(text, 8, 2, f[2]);
  if (ok && text.size() > 10)
    ok = text[10] == ' ' && Digits(text, 11, 2, f[3]) && text[13] == ':' && Digits(text, 14, 2, f[4]) &&
         (text.size() == 16 || (text[16] == ':' && Digits(text, 17, 2, f[5])));
  if (!ok)
    c.Raise("InvalidArgumentException",
            std::string("\"").append(text).append("\" is not a date in the form YYYY-MM-DD or YYYY-MM-DD HH:MM:SS"));
  return Integers({f[0], f[1], f[2], f[3], f[4], f[5]});
}

// Walks the pattern once, taking quoted text, single characters that are not letters, and runs of
// one letter, where the length of the run chooses the form. The fields come from the moment plus
// the offset.
Value FormatPattern(Call& c) {
  const int64_t moment = c.integer(0), nanos = c.integer(1), offset = c.integer(2);
  const std::string_view pattern = c.text(3);
  const int64_t wallSeconds = moment + offset;
  const Wall wall = WallOf(wallSeconds);
  if (wall.date.year < kFirstYear || wall.date.year > kLastYear)
    c.Raise("OutOfBoundsException", "the moment is outside the years 1 to 9999");
  const int64_t days = FloorDiv(wallSeconds, 86400);
  // Indexes kDayNames from 0, unlike the weekday in Civil's result, which starts at 1.
  const int64_t weekday = days - FloorDiv(days + 4, 7) * 7 + 4;  // 0 is Sunday; 1970-01-01 was a Thursday
  const int64_t hour = wall.secondOfDay / 3600, minute = wall.secondOfDay / 60 % 60, second = wall.secondOfDay % 60;
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char letter = pattern[i];
    if (letter == '\'') {
      // 'text' is literal; '' is a quote, inside quotes or out.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      // A quote that is not closed takes the rest of the pattern as literal text. The step after
      // the loop may then put i one past the size, which the outer loop's test allows for.
      for (++i; i < pattern.size(); ++i) {
        if (pattern[i] != '\'') {
          out += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
          out += '\'';
          ++i;
        } else {
          break;
        }
      }
      ++i;
      continue;
    }
    // Bytes other than ASCII letters are copied as they stand, so UTF-8 text such as a year sign
    // needs no quotes.
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) {
      out += letter;
      ++i;
      continue;
    }
    size_t count = 1;
    while (i + count < pattern.size() && pattern[i + count] == letter) ++count;
    i += count;
    switch (letter) {
      case 'G':
        out += count == 4 ? "Anno Domini" : "AD";
        break;
      case 'y':
      case 'u':
        // Two letters cut the year to its last two digits, 2005 to 05; another count sets the
        // least width, so yyyy writes year 5 as 0005.
        if (count == 2)
          Padded(out, wall.date.year % 100, 2);
        else
          Padded(out, wall.date.year, count);
        break;
      case 'M':
      case 'L':
        if (count >= 3)
          Name(out, kMonthNames[wall.date.month - 1], count);
        else
          Padded(out, wall.date.month, count);
        break;
      case 'd':
        Padded(out, wall.date.day, count);
        break;
      case 'D':
        Padded(out, days - DaysFromCivil(wall.date.year, 1, 1) + 1, count);
        break;
      case 'E':
        // One to three letters give the short name, four the full one and five the first letter:
        // Mon, Monday, M.
        Name(out, kDayNames[weekday], count < 4 ? 3 : count);
        break;
      case 'a':
        out += hour < 12 ? "AM" : "PM";
        break;
      case 'h':
        // Hours 0 and 12 are both written 12, and 13 is 1.
        Padded(out, hour % 12 == 0 ? 12 : hour % 12, count);
        break;
      case 'H':
        Padded(out, hour, count);
        break;
      case 'K':
        Padded(out, hour % 12, count);
        break;
      case 'k':
        // This clock runs from 1 to 24, so midnight is 24.
        Padded(out, hour == 0 ? 24 : hour, count);
        break;
      case 'm':
        Padded(out, minute, count);
        break;
      case 's':
        Padded(out, second, count);
        break;
      case 'S': {
        // Fractions of the second, cut (not rounded) to the letters' count.
        std::string digits;
        // Padding to nine digits first keeps the leading zeros: 5000000 nanoseconds is 005000000,
        // and SSS gives 005. More than nine letters add zeros at the end.
        Padded(digits, nanos, 9);
        digits.resize(count, '0');
        out += digits;
        break;
      }
      case 'Z': {
        // Z to ZZZ: +0100; ZZZZ: GMT+01:00, GMT itself at GMT; ZZZZZ:
        // +01:00, or Z at GMT.
        const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
        // One to three letters do not come in here and write GMT as +0000.
        if (count >= 4 && offset == 0) {
          out += count == 4 ? "GMT" : "Z";
          break;
        }
        // For an offset of -12600, ZZZZ gives GMT-03:30, ZZZZZ gives -03:30 and Z gives -0330.
        if (count == 4) out += "GMT";
        out += offset < 0 ? '-' : '+';
        Padded(out, minutes / 60, 2);
        if (count >= 4) out += ':';
        Padded(out, minutes % 60, 2);
        break;
      }
      default:
        // Letters outside quotes are reserved for fields, so an unknown one raises instead of
        // being copied to the output.
        c.Raise("InvalidArgumentException", std::string("'").append(1, letter).append("' is no field of a date pattern"));
    }
  }
  return Str(out);
}

}  // namespace plughost
