#include "datetime_class.h"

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
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Date {
  int64_t year, month, day;
};

Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool Leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysIn(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

ArrayRef Integers(std::initializer_list<int64_t> values) {
  auto array = ArrayRef::Make();
  for (const int64_t v : values) array->items.push_back(v);
  return array;
}

// The years a DateTime covers: enough for any calendar use, and far from
// where the seconds would overflow.
constexpr int64_t kFirstYear = 1, kLastYear = 9999;

}  // namespace

Value ClockNow(Call&) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return Integers({FloorDiv(nanos, 1000000000), nanos - FloorDiv(nanos, 1000000000) * 1000000000});
}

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

Value LocalZoneName(Call&) {
  if (const char* tz = std::getenv("TZ"); tz && *tz) return Str(std::string_view(tz[0] == ':' ? tz + 1 : tz));
#if !defined(_WIN32)
  // /etc/localtime links to the zone's file under .../zoneinfo/.
  char target[PATH_MAX];
  const ssize_t size = readlink("/etc/localtime", target, sizeof target - 1);
  if (size > 0) {
    const std::string_view path(target, static_cast<size_t>(size));
    const size_t at = path.find("zoneinfo/");
    if (at != std::string_view::npos) return Str(path.substr(at + 9));
  }
#endif
  return Str();
}

Value CivilSeconds(Call& c) {
  const int64_t y = c.integer(0), m = c.integer(1), d = c.integer(2);
  const int64_t h = c.integer(3), mi = c.integer(4), s = c.integer(5);
  if (y < kFirstYear || y > kLastYear) c.Raise("InvalidArgumentException", "a year is from 1 to 9999, not " + std::to_string(y));
  if (m < 1 || m > 12) c.Raise("InvalidArgumentException", "a month is from 1 to 12, not " + std::to_string(m));
  if (d < 1 || d > DaysIn(y, m))
    c.Raise("InvalidArgumentException", "month " + std::to_string(m) + " of " + std::to_string(y) + " has no day " + std::to_string(d));
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    c.Raise("InvalidArgumentException",
            std::to_string(h) + ":" + std::to_string(mi) + ":" + std::to_string(s) + " is not a time of day");
  return DaysFromCivil(y, m, d) * 86400 + h * 3600 + mi * 60 + s;
}

Value Civil(Call& c) {
  const int64_t seconds = c.integer(0);
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t inDay = seconds - days * 86400;
  const Date date = CivilFromDays(days);
  if (date.year < kFirstYear || date.year > kLastYear)
    c.Raise("OutOfBoundsException", "the moment is outside the years 1 to 9999");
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
  const int dateStyle = style(3), timeStyle = style(4);
#if defined(_WIN32)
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
  std::wstring name(id.begin(), id.end());
  std::string out;
  const auto append = [&](int size, const wchar_t* text) {
    if (size <= 1) return;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string piece(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, piece.data(), bytes, nullptr, nullptr);
    if (!out.empty()) out += ' ';
    out += piece;
  };
  wchar_t text[128];
  if (dateStyle != 4)
    append(GetDateFormatEx(name.c_str(), dateStyle == 0 ? DATE_SHORTDATE : DATE_LONGDATE, &when, nullptr, text, 128,
                           nullptr),
           text);
  if (timeStyle != 4)
    append(GetTimeFormatEx(name.c_str(), timeStyle == 0 ? TIME_NOSECONDS : 0, &when, nullptr, text, 128), text);
  return Str(out);
#else
  static constexpr UDateFormatStyle kStyles[] = {UDAT_SHORT, UDAT_MEDIUM, UDAT_LONG, UDAT_FULL, UDAT_NONE};
  if (dateStyle == 4 && timeStyle == 4) return Str();
  // The zone as its distance from GMT, so that the wall clock is the DateTime's own.
  const int64_t offset = c.integer(1);
  const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, "GMT%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  UChar zoneId[32];
  u_uastrcpy(zoneId, zone);
  // Locale.Raw is ICU's root locale ("" would be the environment's).
  std::string locale(id.empty() ? std::string_view("root") : id);
  for (char& ch : locale)
    if (ch == '-') ch = '_';
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(kStyles[timeStyle], kStyles[dateStyle], locale.c_str(), zoneId, -1, nullptr, 0, &status);
  if (U_FAILURE(status) || !format) c.Raise("InvalidArgumentException", "no locale is named " + std::string(id));
  UChar text[256];
  status = U_ZERO_ERROR;
  const int32_t size = udat_format(format, static_cast<UDate>(c.integer(0)) * 1000.0, text, 256, nullptr, &status);
  udat_close(format);
  if (U_FAILURE(status)) c.Raise("InvalidArgumentException", "the moment cannot be written in " + std::string(id));
  char out[1024];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out, sizeof out, &written, text, size, &status);
  return U_FAILURE(status) ? Str() : Str(std::string_view(out, static_cast<size_t>(written)));
#endif
}

}  // namespace plughost
