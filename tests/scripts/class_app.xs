' A class of the script's own named App, as a console project's App
' inheriting ConsoleApplication: its shared members beside the
' application's own, so App.DoEvents still runs the Timers.
Class App Inherits ConsoleApplication
  Shared Ticks As Integer
  Shared Function Greeting() As String
    Return "ticks: " + Str(Ticks)
  End Function
  Event Function Run(args() As String) As Integer
    Return 0
  End Function
End Class

Sub Counted(sender As Timer)
  App.Ticks = App.Ticks + 1
End Sub

Var t As New Timer
AddHandler t.Action, AddressOf Counted
t.Period = 10
t.RunMode = Timer.RunModes.Single
App.DoEvents(80)
Print App.Greeting
