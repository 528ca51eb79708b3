' Select Case, Do ... Loop, Exit and Continue in their forms, and Const.

Sub Classify(n As Integer)
  Select Case n
  Case 0
    Print(n, "zero")
  Case 1, 2, 3
    Print(n, "small")
  Case 4 To 9
    Print(n, "digit")
  Case Is < 0
    Print(n, "negative")
  Case 10, Is >= 100
    Print(n, "ten or large")
  Else
    Print(n, "other")
  End Select
End Sub
For Each n As Integer In Array(0, 2, 7, -5, 10, 500, 50)
  Classify(n)
Next

// Text compares without regard to letter case; the first match runs
Select Case "Apple"
Case "banana"
  Print("banana")
Case "a" To "b"
  Print("a to b")
Case "APPLE"
  Print("never: the range matched first")
Case Else
  Print("else")
End Select

// Case IsA on objects
Var something As RuntimeException = New NilObjectException
Select Case something
Case IsA OutOfBoundsException
  Print("out of bounds")
Case IsA NilObjectException
  Print("nil object")
End Select

// Do with the test at the top, at the bottom, or none
Var i As Integer
Do Until i >= 3
  i = i + 1
Loop
Print("top until", i)
Do
  i = i + 1
Loop Until True
Print("bottom until runs once", i)
Do While i < 10
  i = i * 2
Loop
Print("top while", i)
Do
  i = i - 3
Loop While i > 5
Print("bottom while", i)
Do Until True
  Print("never")
Loop
Do
  i = i + 1
  If i Mod 2 = 0 Then Continue
  If i > 9 Then Exit
  Print("odd", i)
Loop

// Exit and Continue name the loop they mean
For a As Integer = 1 To 3
  Var b As Integer
  While True
    b = b + 1
    If b = 2 Then Continue While
    If b = 3 And a = 2 Then Continue For
    If b > 3 Then Exit While
    If a = 3 Then Exit For
    Print("a", a, "b", b)
  Wend
  Print("after while", a)
Next
Do
  For k As Integer = 1 To 10
    If k = 2 Then Exit Do
    Print("k", k)
  Next
Loop
Print("left the Do")

// Constants: typed or inferred, block-scoped
Const kLimit = 10 * 45
Const kName As String = "Bob " + "Roberts"
Const kRatio As Double = 1 / 4
Print(kLimit, kName, kRatio)
If True Then
  Const kInner = 1
  Print(kInner)
End If
