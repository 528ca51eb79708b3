' DateTime arithmetic in the system's zone, which the tests set to UTC,
' Europe/Berlin and America/New_York in turn: a day added keeps the wall
' clock across a change to or from summer time, 24 hours keep the seconds,
' and the span between is a day, whatever the zone.
Var days() As String = Array("2021-03-27 12:00:00", "2021-03-13 12:00:00", "2021-10-30 12:00:00", "2021-11-06 12:00:00")
For Each day As String In days
  Var d As DateTime = DateTime.FromString(day)
  Var nextDay As DateTime = d.AddInterval(0, 0, 1)
  Var hours As DateTime = d.AddInterval(0, 0, 0, 24)
  Var span As DateInterval = nextDay - d
  Print nextDay.SQLDateTime, nextDay.Hour = d.Hour, hours.SecondsFrom1970 - d.SecondsFrom1970, span.Days, span.Hours
  span = hours - d
  Var back As DateTime = hours - New DateInterval(0, 0, 0, 24)
  Print back.SQLDateTime, span.Days * 24 + span.Hours >= 23, d.ToString("yyyy-MM-dd HH:mm")
Next
