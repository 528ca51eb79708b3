' Host exceptions unwind to the nearest Catch that takes them.
Var nothing As Ptr

// The first clause that matches takes it; every exception is a RuntimeException
Try
  Var p As New CGPointVOK(nothing)
  Print("not reached")
Catch e As OutOfBoundsException
  Print("wrong clause")
Catch e As RuntimeException
  Print("as RuntimeException:", e.Message, e.ErrorNumber, e IsA NilObjectException, e)
End Try

Try
  Var r As New CGRectVOK(nothing)
Catch
  Print("a Catch without a variable")
End Try

// Finally runs on both paths; what no clause takes goes on outward
Try
  Try
    Var s As New CGSizeVOK(nothing)
  Catch e As OutOfMemoryException
    Print("wrong clause")
  Finally
    Print("inner Finally")
  End Try
  Print("not reached")
Catch e As NilObjectException
  Print("outer Catch:", e.Message)
Finally
  Print("outer Finally")
End Try

// A constructor that raises leaves the variable as it was
Var kept As CGPointVOK = CGMakePointVOK(5, 6)
Try
  kept = New CGPointVOK(nothing)
Catch e As NilObjectException
End Try
Print("kept", kept.X, kept.Y)

// Raised inside a loop: the loop's objects are let go as it unwinds, so
// the ledger stays clean
Var count As Integer
Try
  For i As Integer = 1 To 10
    Var made As CGRectVOK = CGMakeRectVOK(i, i, i, i)
    count = count + 1
    If i = 3 Then made = New CGRectVOK(nothing)
  Next
Catch e As NilObjectException
  Print("left the loop after", count)
End Try

Try
  Var t As New CGAffineTransformVOK(nothing)
Catch error As NilObjectException
  Print(error.Message)
End Try
