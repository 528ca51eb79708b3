' exit: 1
' An Integer field of a Nil object stored to in compiled code: the
' NilObjectException is named at the target's line, also where the
' statement goes on to the next line.
Class Box
  Var n As Integer
End Class

Sub Fill(b As Box, v As Integer)
  b _
    .n = v
  b.n = b.n + v
End Sub

Var box As New Box
Fill(box, 3)
Print(box.n)
Try
  Fill(Nil, 1)
Catch e As NilObjectException
  Print(e.Message)
End Try
Fill(Nil, 2)
