' Numbers along the paths that skip the dynamic value: sized Integers
' wrapping in arithmetic, parameters and results, the bitwise operators,
' Mod and \ at their edges, comparisons with NaN, Select Case on numbers,
' and a numeric Function that ends without Return.
Function Twice(x As Int8) As Int8
  Return x + x
End Function

Function Nothing() As Integer
End Function

Function Half(x As Double) As Double
  If x > 1 Then Return x / 2
End Function

Sub Bump(ByRef n As Integer, by As Integer)
  n = n + by
End Sub

Var small As Int8 = 100
small = small + 100
Print(small, Twice(100), Nothing(), Half(5), Half(0.5))
Var counter As Integer = 1
Bump(counter, 41)
Print(counter, 12 And 10, 12 Or 3, 12 Xor 10, Not 0, -counter \ 5, -counter Mod 5)
Var big As Integer = 9223372036854775807
Print(big + 1, big * 2, 7 \ -1, 7 Mod -1, 2.5 * 4, 7 / 2, 10 - 2.5)
Var nan As Double = Sqrt(-1)
Print(nan = nan, nan <> nan, nan < 1, 1 < 2.5, 3 = 3.0)
If nan > 0 Or nan <= 0 Then Print("ordered") Else Print("unordered")
Var marks() As Double = Array(0.5, 1.5, 2.5, nan)
For Each m As Double In marks
  Select Case m
  Case Is < 1
    Print(m, "low")
  Case 1 To 2
    Print(m, "middle")
  Case 2.5
    Print(m, "exactly 2.5")
  Else
    Print(m, "none")
  End Select
Next
Var bytes(3) As UInt8
For i As Integer = 0 To 3
  bytes(i) = 250 + i * 3
Next
Print(bytes(0), bytes(1), bytes(2), bytes(3))
Var flags(2) As Boolean
flags(1) = Not flags(0)
Print(flags(0), flags(1), flags(2), flags(1) And Not flags(2), flags(0) Or flags(2))
