' Timers run in App.DoEvents, as in a console app: a Single one once, a
' Multiple one every Period, an Off one never; the Action goes to the
' handler AddHandler gave it or to a subclass's.
Var ticks As Integer
Sub Counted(sender As Timer)
  ticks = ticks + 1
End Sub

Var t As New Timer
Print t.RunMode = Timer.RunModes.Multiple, t.Period, Timer.RunModes.Off, Timer.RunModes.Single, Timer.ModeMultiple
AddHandler t.Action, AddressOf Counted
t.Period = 10
t.RunMode = Timer.RunModes.Single
App.DoEvents(80)
Print "Single:", ticks, t.RunMode
t.RunMode = Timer.RunModes.Multiple
App.DoEvents(100)
Print "Multiple:", ticks >= 3 And ticks <= 11
t.RunMode = Timer.RunModes.Off
Var before As Integer = ticks
App.DoEvents(40)
Print "Off:", ticks = before

' Nothing runs outside DoEvents: not while the script runs on, not when it ends.
t.RunMode = Timer.RunModes.Multiple
Var stopAt As Double = System.Microseconds + 30000
While System.Microseconds < stopAt
Wend
Print "without DoEvents:", ticks = before
App.DoEvents
Print "DoEvents once:", ticks = before + 1

' RemoveHandler: the Action has no handler then.
RemoveHandler t.Action, AddressOf Counted
App.DoEvents(30)
Print "removed:", ticks = before + 1
t = Nil

' A subclass handles the Action itself; a Timer let go of no longer runs.
Class Countdown Inherits Timer
  Left As Integer = 3
  Event Sub Action()
    Left = Left - 1
    Print "countdown", Left
    If Left = 0 Then RunMode = Timer.RunModes.Off
  End Sub
End Class
Var c As New Countdown
c.Period = 5
App.DoEvents(100)
c.RunMode = Timer.RunModes.Multiple
c = Nil
App.DoEvents(30)

' A method of an object as the handler, held weakly: it goes with its object.
Class Watcher
  Clock As Timer
  Sub Start()
    Clock = New Timer
    Clock.Period = 5
    AddHandler Clock.Action, WeakAddressOf Clock_Action
  End Sub
  Sub Clock_Action(sender As Timer)
    Print "watcher ran", sender Is Clock
    sender.RunMode = Timer.RunModes.Off
  End Sub
  Sub Destructor()
    Print "watcher gone"
  End Sub
End Class
Var w As New Watcher
w.Start
App.DoEvents(40)
w = Nil
App.DoEvents(20)

' One handler an event: a second raises, as does removing one not given.
Var other As New Timer
other.RunMode = Timer.RunModes.Off
AddHandler other.Action, AddressOf Counted
Try
  AddHandler other.Action, AddressOf Counted
Catch e As RuntimeException
  Print e.Message
End Try
RemoveHandler other.Action, AddressOf Counted
Try
  RemoveHandler other.Action, AddressOf Counted
Catch e As RuntimeException
  Print e.Message
End Try

' A subclass's own field of the same name as a Timer's private one is its own.
Class Stopwatch Inherits Timer
  Mode As String = "stopwatch"
  Event Sub Action()
    Print Mode, "ran"
    RunMode = Timer.RunModes.Off
  End Sub
End Class
Var s As New Stopwatch
s.Period = 5
App.DoEvents(30)
