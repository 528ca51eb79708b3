' exit: 4
' A class's shape is checked before anything runs: here a handler of an
' event that no superclass defines.
Print("not printed: the script never starts")
Class Shape
  Event Drawn()
End Class
Class Square Inherits Shape
  Event Sub Drawn()
  End Sub
  Event Sub Resized()
  End Sub
End Class
