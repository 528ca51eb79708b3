' DateInterval and DateTime arithmetic: a DateTime plus or minus an
' interval, the interval between two DateTimes, AddInterval and
' SubtractInterval; DateTime.FromString with the SQL forms; ToString with
' a pattern of Unicode's date fields.
Var gmt As New TimeZone("GMT")
Var later As New DateTime(2018, 8, 1, 0, 0, 0, 0, gmt)
Var earlier As New DateTime(2015, 3, 1, 0, 0, 0, 0, gmt)
Var span As DateInterval = later - earlier
Print span.Years, span.Months, span.Days, span.Hours, span.Minutes, span.Seconds, span.NanoSeconds
span = earlier - later
Print span.Years, span.Months, span.Days

' A month on from January 31 is the last day of February; the time comes after the date.
Var jan As New DateTime(2020, 1, 31, 10, 30, 0, 0, gmt)
Var cases() As DateInterval = Array(New DateInterval(0, 1), New DateInterval(1, 1), New DateInterval(0, 1, 1, 2, 3, 4), _
  New DateInterval(0, 0, 0, 14), New DateInterval(0, 0, 0, 0, 0, 0, 1500000000), New DateInterval(0, -2), New DateInterval)
For Each c As DateInterval In cases
  Var moved As DateTime = jan + c
  Var back As DateTime = jan - c
  Var between As DateInterval = moved - jan
  Print moved.SQLDateTime, moved.Nanosecond, back.SQLDateTime, between.Years, between.Months, between.Days, between.Hours, between.Minutes, between.Seconds, between.NanoSeconds
Next

' Whole months first, then days and the time; one nanosecond short of a day.
Var a As New DateTime(2021, 1, 31, 12, 0, 0, 0, gmt)
Var b As New DateTime(2021, 3, 1, 11, 59, 59, 999999999, gmt)
span = b - a
Print span.Months, span.Days, span.Hours, span.Minutes, span.Seconds, span.NanoSeconds
span = a - b
Print span.Months, span.Days, span.Hours, span.Minutes, span.Seconds, span.NanoSeconds
' The leap day and the years around it.
Var leap As New DateTime(2024, 2, 29, 0, 0, 0, 0, gmt)
Print leap.AddInterval(1).SQLDate, leap.SubtractInterval(4).SQLDate, leap.AddInterval(0, 12).SQLDate, leap.AddInterval(0, 0, 365).SQLDate

' AddInterval and SubtractInterval give new DateTimes; the first stays as it was.
Print jan.AddInterval(0, 0, 1).SQLDateTime, jan.SubtractInterval(0, 0, 31).SQLDateTime, jan.AddInterval(0, 0, 0, 0, 90).SQLDateTime, jan.SQLDateTime
Print jan.AddInterval(0, 0, 0, 0, 0, 0, -1).SQLDateTime, jan.AddInterval(0, 0, 0, 0, 0, 0, -1).Nanosecond
' In a zone east of GMT the calendar is the zone's.
Var east As New DateTime(2020, 1, 31, 23, 30, 0, 0, New TimeZone(3600))
Print east.AddInterval(0, 1).SQLDateTime, east.AddInterval(0, 1).Timezone.Name

' Past the years a DateTime covers, and a Nil interval.
Try
  Call jan.AddInterval(8000)
Catch e As OutOfBoundsException
  Print "OutOfBoundsException"
End Try
Try
  Var none As DateInterval
  Var moved As DateTime = jan + none
  Print moved.SQLDateTime
Catch e As NilObjectException
  Print "NilObjectException"
End Try

' FromString: YYYY-MM-DD, with HH:MM or HH:MM:SS.
Var forms() As String = Array("2019-12-25 18:05:09", "2019-12-25", "2019-12-25 18:05", "0001-01-01 00:00:00")
For Each f As String In forms
  Print DateTime.FromString(f, Nil, gmt).SQLDateTime
Next
Var bad() As String = Array("12/25/2019", "2019-13-01", "2019-02-30", "2019-12-25T18:05:09", "2019-12-25 24:00:00", "", "2019-1-5")
For Each f As String In bad
  Try
    Call DateTime.FromString(f, Nil, gmt)
    Print f, "read"
  Catch e As InvalidArgumentException
    Print "[" + f + "]", "InvalidArgumentException"
  End Try
Next

' ToString with a pattern: numbers, names, the zone, quoted text.
Var d As New DateTime(2019, 12, 25, 18, 5, 9, 123456789, gmt)
Var patterns() As String = Array("yyyy-MM-dd HH:mm:ss", "EEEE, MMMM d, y 'at' h:mm a", "EEE MMM dd yy", "D DDD G", _
  "hh:mm:ss.SSS K k", "ZZZZ Z ZZZZZ", "'It''s' HH 'o''clock'", "MMMMM EEEEE", "M/d/yy, H:m:s.S")
For Each p As String In patterns
  Print d.ToString(p)
Next
Var half As New DateTime(2019, 1, 2, 0, 7, 0, 0, New TimeZone(-34200))
Print half.ToString("h a ZZZZ Z ZZZZZ"), half.ToString("hh K k")
Try
  Call d.ToString("yyyy-MM-dd q")
Catch e As InvalidArgumentException
  Print "InvalidArgumentException"
End Try
