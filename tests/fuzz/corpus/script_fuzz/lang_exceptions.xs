' exit: 1
' Raise, New RuntimeException and its subclasses, Message and ErrorNumber,
' typed and untyped Catch, Finally, and the script's own faults raised as
' the exceptions Xojo raises.

Try
  Raise New RuntimeException("plain", 42)
Catch e As RuntimeException
  Print(e.Message, e.ErrorNumber, e IsA RuntimeException)
End Try

// Message and ErrorNumber can be set; an untyped Catch takes everything
Var failure As New InvalidArgumentException
failure.Message = "bad argument"
failure.ErrorNumber = 7
Try
  Raise failure
Catch
  Print("caught without a variable")
End Try
Try
  Raise failure
Catch e
  Print(e.Message, e.ErrorNumber, e IsA InvalidArgumentException)
End Try

// The first Catch that matches takes it; Finally always runs
Sub Thrower(kind As Integer)
  Select Case kind
  Case 0
    Raise New NilObjectException("nil")
  Case 1
    Raise New OutOfBoundsException("bounds")
  Case 2
    Raise New KeyNotFoundException("key")
  Case 3
    Raise New IllegalCastException("cast")
  Case 4
    Raise New TypeMismatchException("type")
  Case 5
    Raise New UnsupportedOperationException("unsupported")
  End Select
End Sub
For kind As Integer = 0 To 6
  Try
    Thrower(kind)
    Print(kind, "nothing raised")
  Catch e As NilObjectException
    Print(kind, "NilObjectException", e.Message)
  Catch e As OutOfBoundsException
    Print(kind, "OutOfBoundsException", e.Message)
  Catch e As RuntimeException
    Print(kind, "RuntimeException", e.Message)
  Finally
    Print(kind, "finally")
  End Try
Next

// An exception goes up through the calls to the nearest Try that takes it
Function Inner() As Integer
  Try
    Raise New OutOfBoundsException("from inner")
  Catch e As NilObjectException
    Print("not this one")
  Finally
    Print("inner finally")
  End Try
  Return 1
End Function
Try
  Print(Inner())
Catch e As OutOfBoundsException
  Print("outer caught", e.Message)
End Try

// Raising again from a Catch
Try
  Try
    Raise New RuntimeException("first")
  Catch e As RuntimeException
    Raise New RuntimeException("second, after " + e.Message)
  End Try
Catch e As RuntimeException
  Print(e.Message)
End Try

// Faults of the script itself raise what Xojo raises
Var nothing As CGPointVOK
Var block As MemoryBlock
Var list() As Integer
Var anything As Object = New CGSizeVOK(1, 2)
Try
  Print(nothing.X)
Catch e As NilObjectException
  Print("Nil object:", e.Message)
End Try
Try
  nothing.X = 1
Catch e As NilObjectException
  Print("Nil object:", e.Message)
End Try
Try
  Print(nothing.Equal(nothing))
Catch e As NilObjectException
  Print("Nil object:", e.Message)
End Try
Try
  Var noTransform As CGAffineTransformVOK
  Var product As CGAffineTransformVOK = noTransform * CGAffineTransformVOK.Identity
Catch e As NilObjectException
  Print("Nil operand:", e.Message)
End Try
Try
  Print(block.Size)
Catch e As NilObjectException
  Print("Nil MemoryBlock:", e.Message)
End Try
Try
  block = New MemoryBlock(4)
  block.Byte(4) = 1
Catch e As OutOfBoundsException
  Print("MemoryBlock bounds:", e.Message)
End Try
Try
  Print(list(0))
Catch e As OutOfBoundsException
  Print("array bounds:", e.Message)
End Try
Try
  Var p As CGPointVOK = CGPointVOK(anything)
Catch e As IllegalCastException
  Print("cast:", e.Message)
End Try
Var size As CGSizeVOK = CGSizeVOK(anything)
Print("cast fits", size.Width)
Try
  Var e As RuntimeException
  Raise e
Catch e As NilObjectException
  Print("Raise Nil:", e.Message)
End Try

// Uncaught, an exception ends the run with its class and message
Raise New KeyNotFoundException("nobody catches this")
