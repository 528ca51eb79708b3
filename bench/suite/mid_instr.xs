' Mid at every position of a long String, then InStr from each match on.
Var text As String = "abcdefghij"
While text.Length < %N%
  text = text + text
Wend
Var count As Integer
For i As Integer = 1 To text.Length
  If Mid(text, i, 1) = "e" Then count = count + 1
Next
Var found As Integer
Var at As Integer = InStr(text, "ghi")
While at > 0
  found = found + 1
  at = InStr(at + 1, text, "ghi")
Wend
Print(text.Length, count, found)
