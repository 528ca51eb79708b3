' Corners of the language: ByRef through ByRef, recursion over an array,
' a For Each over a growing array, Finally with Return and Exit, an Int8
' counter at its largest value, Case Nil, Continue from inside a Select.
Sub Inc(ByRef v As Integer)
  v = v + 1
End Sub
Sub Twice(ByRef v As Integer)
  Inc(v)
  Inc v
End Sub
Var g As Integer
Sub UseGlobal()
  Twice(g)
End Sub
UseGlobal
Print("g", g)
Function Sum(a() As Integer, i As Integer) As Integer
  If i > a.LastIndex Then Return 0
  Return a(i) + Sum(a, i + 1)
End Function
Print("sum", Sum(Array(1, 2, 3, 4), 0))
Var items() As Integer = Array(1, 2, 3)
For Each v As Integer In items
  If v = 1 Then items.Add(9)
  Print("each", v)
Next
Function Tried() As String
  Try
    Return "from try"
  Finally
    Print("finally runs")
  End Try
End Function
Print(Tried)
For i As Integer = 1 To 3
  Try
    If i = 2 Then Exit For
  Finally
    Print("finally", i)
  End Try
Next
For i As Int8 = 125 To 127
  Print("int8", i)
Next
Var nobody As CGPointVOK
Select Case nobody
Case Nil
  Print("nil case")
End Select
For i As Integer = 1 To 3
  Select Case i
  Case 2
    Continue
  End Select
  Print("loop", i)
Next
Function MakeRect() As CGRectVOK
  Return CGMakeRectVOK(1, 2, 3, 4)
End Function
Print(MakeRect.Width, MakeRect().Height)
Var e As New RuntimeException
Print(e.Message = "", e.ErrorNumber)
Var d As Double = 7
Print(d \ 2, d Mod 4, Str(CType(-3.7, Int8)))
Dim a(-1) As String
Print(a.Count)
