' Pseudo-random Integers sorted in place.
Var values() As Integer
Var seed As Integer = 12345
For i As Integer = 1 To %N%
  seed = (seed * 1103515245 + 12345) Mod 2147483648
  values.Add(seed)
Next
values.Sort()
Var ordered As Boolean = True
For i As Integer = 1 To values.LastIndex
  If values(i - 1) > values(i) Then ordered = False
Next
Print(ordered, values(0), values(values.LastIndex \ 2), values(values.LastIndex))
