' Objects of classes: made, their fields written and read, and a method
' called through each object's own class (an override in the subclass).
Class Shape
  Size As Integer
  Function Area() As Integer
    Return Size
  End Function
End Class

Class Square Inherits Shape
  Function Area() As Integer
    Return Size * Size
  End Function
End Class

Var shapes() As Shape
For i As Integer = 0 To 99
  If i Mod 2 = 0 Then
    shapes.Add(New Shape)
  Else
    shapes.Add(New Square)
  End If
Next
Var total As Integer
For i As Integer = 1 To %N%
  Var s As Shape = shapes(i Mod 100)
  s.Size = i Mod 7
  total = total + s.Area
  If i Mod 10 = 0 Then
    Var fresh As New Square
    fresh.Size = 3
    total = total + fresh.Area
  End If
Next
Print(total)
