' exit: 1
' Integer division in compiled code (methods and loops), on each shape of
' operand: by -1, which wraps the smallest Integer round; by 0, which is
' an error named at the operator's line, also where a statement goes on
' to the next line; and Do loops that test While or Until at either end.
Function Quotient(a As Integer, b As Integer) As Integer
  Return a \ b
End Function

Function Remainder(a As Integer, b As Integer) As Integer
  Return a Mod b
End Function

Function ByMinusOne(a As Integer) As String
  Var q As Integer
  Var r As Integer
  q = a \ -1
  r = a Mod -1
  Return Str(q) + " " + Str(r) + " " + Str(a \ -1) + " " + Str(a Mod -1)
End Function

Function Counted(n As Integer) As String
  Var i As Integer
  Var s As String
  Do Until i >= n
    i = i + 1
  Loop
  s = Str(i)
  Do While i > 0
    i = i - 2
  Loop
  s = s + " " + Str(i)
  Do
    i = i + 1
  Loop While i < n
  s = s + " " + Str(i)
  Do
    i = i - 1
  Loop Until i <= 0
  Return s + " " + Str(i)
End Function

Function Continued(a As Integer, b As Integer) As Integer
  Var q As Integer
  q = a _
    \ b
  Return q
End Function

Var smallest As Integer = -9223372036854775807 - 1
Var cases() As Integer = Array(smallest, -8, -1, 0, 7)
For Each a As Integer In cases
  Print(Quotient(a, -1), Remainder(a, -1), ByMinusOne(a))
Next
Print(Counted(5), Counted(0))
Print(Continued(9, 2))
Print(Continued(9, 0))
