' Strings built piece by piece: a copy keeps its text while the original
' grows, a String appended to itself, and positions walked one by one on
' UTF-8 text, forwards and back.
Var a As String = "ab"
Var b As String = a
a = a + "c"
b = b + "d"
Print(a, b)
Var twice As String = "xy"
twice = twice + twice
twice = twice + twice
Print(twice, twice.Length)
Var names() As String = Array("one", "two")
Var held As String = names(0)
held = held + "!"
Print(names(0), held)

Sub Grow(ByRef s As String, piece As String)
  s = s + piece
End Sub
Var text As String
For i As Integer = 1 To 5
  Grow(text, "é" + Str(i))
Next
Print(text, text.Length, Len(text))
Var forward As String
For i As Integer = 1 To Len(text)
  forward = forward + Mid(text, i, 1)
Next
Var backward As String
For i As Integer = text.Length - 1 DownTo 0
  backward = backward + text.Middle(i, 1)
Next
Print(forward = text, backward)
Var found As String
Var at As Integer = InStr(text, "é")
While at > 0
  found = found + Str(at) + " "
  at = InStr(at + 1, text, "é")
Wend
Print(found, text.IndexOf(3, "é3"), "ÉA".IndexOf("a"))
