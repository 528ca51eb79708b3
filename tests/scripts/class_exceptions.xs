' args: project/ValidationError.xojo_code project/TestFailedException.xojo_code
' exit: 1
' Script classes that inherit the host's exception classes: raised, caught
' by their own class or any superclass (the host's too), with the Message
' and ErrorNumber they inherit; in a script and in the text project format.
Class ParseError Inherits RuntimeException
  Var Column As Integer
  Sub Constructor(what As String, at As Integer)
    Super.Constructor("cannot read " + what, 3)
    Column = at
  End Sub
  Function Where() As String
    Return Message + " at column " + Str(Column)
  End Function
  Sub Annotate(note As String)
    Message = Message + " (" + note + ")"
    ErrorNumber = ErrorNumber + 1
  End Sub
End Class

Class NumberError Inherits ParseError
  Sub Constructor(at As Integer)
    Super.Constructor("a number", at)
  End Sub
End Class

' Without a constructor of its own it takes the host's: a message and an
' error number.
Class Missing Inherits KeyNotFoundException
End Class

Function Parse(text As String) As Integer
  If text = "" Then Raise New ParseError("nothing", 0)
  If Val(text) = 0 Then Raise New NumberError(1)
  Return Val(text)
End Function

' Each Catch in turn: the first whose class the exception is takes it.
Sub Attempt(text As String)
  Try
    Print Parse(text)
  Catch e As NumberError
    Print "NumberError: " + e.Where + ", " + Str(e.ErrorNumber)
  Catch e As ParseError
    Print "ParseError: " + e.Where
  Catch e As RuntimeException
    Print "other"
  Finally
    Print "tried " + text
  End Try
End Sub

Attempt("12")
Attempt("x")
Attempt("")

' The host's classes take it, and IsA, Is and casts see both classes.
Try
  Call Parse("y")
Catch e As RuntimeException
  Print e.Message, e.ErrorNumber
  Print e IsA NumberError, e IsA ParseError, e IsA RuntimeException, e IsA NilObjectException
  Var p As ParseError = ParseError(e)
  p.Annotate("checked")
  Print p.Column, e.Message, p.ErrorNumber
  Select Case e
  Case IsA Missing
    Print "wrong"
  Case IsA ParseError
    Print "a ParseError"
  End Select
End Try

' A stored exception raised twice is the same object each time; Print
' shows it as it shows the host's.
Var kept As New Missing("no such key", 7)
Print kept, New Missing
For i As Integer = 1 To 2
  Try
    Raise kept
  Catch e As KeyNotFoundException
    Print e.Message, e.ErrorNumber, e Is kept
  End Try
Next

' One the inner Try does not take goes on to the outer one; the host's own
' exceptions still go where they did.
Try
  Try
    Raise New Missing
  Catch e As ParseError
    Print "wrong"
  End Try
Catch e As Missing
  Print "outer: Missing", e.Message = ""
End Try
Try
  Var nothing As ParseError
  Print nothing.Column
Catch e As ParseError
  Print "wrong"
Catch e As NilObjectException
  Print "the host's NilObjectException"
End Try

' From the text project format, and a memberless one as XojoUnit declares.
Try
  Raise New ValidationError("Age")
Catch e As InvalidArgumentException
  Print e.Message, e.ErrorNumber, ValidationError(e).Field
End Try
Try
  Raise New TestFailedException
Catch e As TestFailedException
  Print "caught", e IsA RuntimeException
End Try

' Uncaught, it ends the run named by its own class.
Print "before"
Raise New NumberError(9)
Print "not reached"
