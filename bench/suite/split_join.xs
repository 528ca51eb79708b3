' Numbers joined into one String, split apart again and read back.
Var parts() As String
For i As Integer = 1 To %N%
  parts.Add(Str(i))
Next
Var joined As String = Join(parts, ",")
Var back() As String = Split(joined, ",")
Var total As Integer
For Each part As String In back
  total = total + part.ToInteger
Next
Print(back.Count, total, joined.Length)
