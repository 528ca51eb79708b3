' A product of two square Double matrices held in 1-D arrays.
Const n As Integer = %N%
Var a(n * n - 1) As Double
Var b(n * n - 1) As Double
Var c(n * n - 1) As Double
For i As Integer = 0 To n * n - 1
  a(i) = i Mod 7
  b(i) = i Mod 5
Next
For i As Integer = 0 To n - 1
  For j As Integer = 0 To n - 1
    Var sum As Double
    For k As Integer = 0 To n - 1
      sum = sum + a(i * n + k) * b(k * n + j)
    Next
    c(i * n + j) = sum
  Next
Next
Var total As Double
For i As Integer = 0 To n * n - 1
  total = total + c(i)
Next
Var whole As Integer = total
Print(whole)
