' Collatz steps for 1..N, the step chosen by Select Case.
Var total As Integer
For start As Integer = 1 To %N%
  Var x As Integer = start
  While x <> 1
    Select Case x Mod 2
    Case 0
      x = x \ 2
    Else
      x = 3 * x + 1
    End Select
    total = total + 1
  Wend
Next
Print(total)
