' Events: a class defines them and raises them, a subclass handles them; an
' event nobody handles gives its result type's default. A handler is the
' subclass's own, and the object's class decides which one runs.
Class Job
  Event Started(name As String)
  Event Approve(amount As Integer) As Boolean

  Function Run(amount As Integer) As String
    RaiseEvent Started("job")
    If RaiseEvent Approve(amount) Then Return "approved " + Str(amount)
    Return "refused " + Str(amount)
  End Function
End Class

Class Careful Inherits Job
  Event Sub Started(name As String)
    Print "started " + name
  End Sub
  Event Function Approve(amount As Integer) As Boolean
    Return amount < 100
  End Function
End Class

Class Stricter Inherits Careful
End Class

Print New Job().Run(5)
Print New Careful().Run(5)
Print New Careful().Run(500)
Print New Stricter().Run(50)
