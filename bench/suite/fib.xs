' Recursive Fibonacci: script calls and Integer arithmetic.
Function Fib(n As Integer) As Integer
  If n < 2 Then Return n
  Return Fib(n - 1) + Fib(n - 2)
End Function

Print(Fib(%N%))
