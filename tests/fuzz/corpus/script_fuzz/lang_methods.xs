' Subs and Functions of the script: Return, ByRef, defaults, Optional,
' recursion, and a recursion limit that raises StackOverflowException.

Function Factorial(n As Integer) As Integer
  If n <= 1 Then Return 1
  Return n * Factorial(n - 1)
End Function

Function Fibonacci(n As Integer) As Integer
  If n < 2 Then
    Return n
  End If
  Return Fibonacci(n - 1) + Fibonacci(n - 2)
End Function

Sub Square(ByRef a As Integer)
  a = a * a
End Sub

Sub Swap(ByRef a As String, ByRef b As String)
  Var t As String = a
  a = b
  b = t
End Sub

Function Describe(name As String, count As Integer = 1, Optional flag As Boolean) As String
  Return name + " " + Str(count) + " " + Str(flag)
End Function

Function Half(x As Double) As Double
  x = x / 2  // a ByVal parameter is a local copy
  Return x
End Function

Function NoReturn() As Integer
End Function

Sub Early(n As Integer)
  If n > 1 Then Exit Sub
  Print("early", n)
End Sub

Sub Nested()
  For i As Integer = 1 To 5
    If i = 3 Then Return
    Print("nested", i)
  Next
End Sub

Print(Factorial(20), Fibonacci(20))
Var n As Integer = 3
Square(n)
Square n
Print(n)
Var left As String = "left"
Var right As String = "right"
Swap(left, right)
Print(left, right)
Print(Describe("a"), Describe("b", 2), Describe("c", 3, True))
Var h As Double = 5
Print(Half(h), h, NoReturn)
Early(1)
Early(2)
Nested

// Globals: the top level's variables are visible in every method
Var calls As Integer
Sub Count()
  calls = calls + 1
End Sub
Count
Count()
Print("calls", calls)

// ByRef objects: the callee's assignment reaches the caller
Sub MakePoint(ByRef p As CGPointVOK)
  p = New CGPointVOK(7, 8)
End Sub
Var point As CGPointVOK
MakePoint(point)
Print(point.X, point.Y)

// A runaway recursion ends in a StackOverflowException, which can be caught
Function Forever(depth As Integer) As Integer
  Return Forever(depth + 1) + 1
End Function
Try
  Print(Forever(0))
Catch e As StackOverflowException
  Print("caught StackOverflowException")
End Try
Print("still running")
