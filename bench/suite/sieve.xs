' The sieve of Eratosthenes on a Boolean array: array reads and writes.
Const kLimit As Integer = %N%
Var composite(kLimit) As Boolean
Var count As Integer
For i As Integer = 2 To kLimit
  If Not composite(i) Then
    count = count + 1
    For j As Integer = i * i To kLimit Step i
      composite(j) = True
    Next
  End If
Next
Print(count)
