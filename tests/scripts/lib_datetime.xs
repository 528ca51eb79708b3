' DateTime and TimeZone: the calendar fields of a moment in a zone, the
' seconds from 1970, the SQL forms, comparisons; TimeZone by name or by its
' distance from GMT.
Var gmt As New TimeZone("GMT")
Var d As New DateTime(2012, 11, 30, 13, 45, 10, 500, gmt)
Print d.SQLDateTime, d.SQLDate, Format(d.SecondsFrom1970, "0.000")
Print d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.Nanosecond
' 2012-11-30 was a Friday (Sunday is 1), the 335th day of a leap year.
Print d.DayOfWeek, d.DayOfYear, d.Timezone.Name

' From seconds: the start of 1970, a moment before it, and the leap day.
Print New DateTime(0, gmt).SQLDateTime
Print New DateTime(-1, gmt).SQLDateTime
Print New DateTime(951782400, gmt).SQLDateTime, New DateTime(1.25, gmt).Nanosecond

' A zone an hour east of GMT: the same wall clock is an hour earlier.
Var east As New TimeZone(3600)
Var e As New DateTime(2012, 11, 30, 13, 45, 10, 500, east)
Print e.SecondsFrom1970 - d.SecondsFrom1970, east.Name, east.SecondsFromGMT
Print New DateTime(d.SecondsFrom1970, east).SQLDateTime, New TimeZone(-34200).Name

' Comparisons order by the moment; Is compares references.
Var same As New DateTime(2012, 11, 30, 13, 45, 10, 500, gmt)
Print d = same, d Is same, e < d, d > e, d <> e, d >= same
Print New DateTime(2012, 11, 30, 13, 45, 10, 501, gmt) > d

' ToString: SQLDateTime without a locale; with one, as the locale writes
' the styles asked for.
Print d.ToString, e.ToString(Nil)
Print d.ToString(New Locale("de-DE"), DateTime.FormatStyles.None, DateTime.FormatStyles.Medium)
Print "[" + d.ToString(New Locale("en-US"), DateTime.FormatStyles.None, DateTime.FormatStyles.None) + "]"
Print d.ToString(New Locale("en-US"), DateTime.FormatStyles.Short, DateTime.FormatStyles.Short).Length > 0

' The system's zone: the default, and TimeZone.Current; its wall clock
' reads back as given.
Var here As New DateTime(2001, 1, 1)
Print here.SQLDateTime, New DateTime(2001, 1, 1, 0, 0, 0, 0, TimeZone.Current).SecondsFrom1970 = here.SecondsFrom1970
Print DateTime.Now > here, DateTime.Now.Year >= 2024
Var unset As DateTime
Print unset Is Nil

' A day or time that does not exist, a zone plughost does not know.
Var made As DateTime
Try
  made = New DateTime(2013, 2, 29)
Catch err As InvalidArgumentException
  Print err.Message
End Try
Try
  made = New DateTime(2012, 13, 1)
Catch err As InvalidArgumentException
  Print err.Message
End Try
Try
  made = New DateTime(2012, 1, 1, 24, 0, 0)
Catch err As InvalidArgumentException
  Print err.Message
End Try
Try
  Var zone As New TimeZone("Mars/Olympus_Mons")
Catch err As InvalidArgumentException
  Print "InvalidArgumentException"
End Try
