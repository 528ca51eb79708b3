' Static keeps a method's variable from one call to the next, given its
' value the first time; Exit For i and Continue For i name the loop they
' leave or go on with, and every loop inside it ends.
Function NextId() As Integer
  Static counter As Integer = 100
  counter = counter + 1
  Return counter
End Function

Sub Tally(word As String)
  Static seen() As String
  Static calls As Integer
  calls = calls + 1
  seen.Add(word)
  Print calls, String.FromArray(seen, ",")
End Sub

Print NextId, NextId, NextId()
Tally "a"
Tally "b"

For i As Integer = 1 To 3
  For j As Integer = 1 To 3
    If j = 2 And i = 1 Then Continue For i
    If i = 3 Then Exit For i
    Var k As Integer = 0
    While True
      k = k + 1
      If k = 2 Then Continue For j
    Wend
    Print "never printed"
  Next
  Print "after the inner loop of", i
Next
Print "done"
