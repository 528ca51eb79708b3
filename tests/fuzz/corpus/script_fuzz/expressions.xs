Var a As Integer = 7 Mod 3 + 2 ^ 10 \ 3
Var d As Double = -Sqrt(2.0) * Abs(-3) / Floor(2.5) + Ceiling(1.2) - Round(0.5)
If a > 3 And Not (d = 0) Or False Xor True Then
  Print(Str(a), Str(d), Sin(0), Cos(0))
ElseIf a Is Nil Then
  Print("never")
Else
  Print("else")
End If
Var m As New MemoryBlock(16)
Print(m.Size, m.DoubleValue(8), m.Byte(3))
Var p As CGPointVOK = CGMakePointVOK(1, 2)
Print(p IsA CGPointVOK, p.Binary)
