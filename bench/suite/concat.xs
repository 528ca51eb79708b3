' A String built by appending to it, one short piece at a time.
Var s As String
For i As Integer = 1 To %N%
  s = s + "abc"
Next
Print(s.Length)
