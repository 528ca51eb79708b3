' A class of the script's own named App, as a console project's App
' inheriting ConsoleApplication: App is its one object, made before the
' top level runs, and App.DoEvents still runs the Timers.
Class App Inherits ConsoleApplication
  Var Name As String = "unnamed"
  Sub Constructor()
    Print "App made first"
  End Sub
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
App.Name = "demo"
Sub Show(running As App)
  Print running.Name, running IsA ConsoleApplication
End Sub
Show(App)

' A shared method named through its class handles an event.
Class Clock
  Shared Rang As Integer
  Shared Sub Ring(sender As Timer)
    Rang = Rang + 1
  End Sub
End Class
Var alarm As New Timer
alarm.Period = 5
alarm.RunMode = Timer.RunModes.Single
AddHandler alarm.Action, AddressOf Clock.Ring
App.DoEvents(50)
RemoveHandler alarm.Action, AddressOf Clock.Ring
Print "rang", Clock.Rang
