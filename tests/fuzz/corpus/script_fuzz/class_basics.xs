' A class of the script: properties with their defaults, a constructor, methods
' that reach the object's own members with or without Me, shared members and
' constants through the class's name, and a computed property.
Class Counter
  Const kStep As Integer = 1
  Shared Made As Integer
  Name As String = "counter"
  Count As Integer
  History() As Integer

  Sub Constructor(name As String)
    Me.Name = name
    Made = Made + 1
  End Sub

  Sub Bump(Optional by As Integer = kStep)
    Count = Count + by
    History.Add(Count)
  End Sub

  Function Describe() As String
    Return Name + ": " + Str(Self.Count) + " after " + Str(History.Count) + " bumps"
  End Function

  Shared Function Total(a As Counter, b As Counter) As Integer
    Return a.Count + b.Count
  End Function

  Property Doubled As Integer
    Get
      Return Count * 2
    End Get
    Set
      Count = value \ 2
    End Set
  End Property
End Class

Var a As New Counter("a")
Var b As Counter = New Counter("b")
a.Bump
a.Bump(5)
b.Bump 2
Print a.Describe, b.Describe()
Print Counter.Total(a, b), Counter.Made, Counter.kStep, a.History(1)
b.Doubled = 10
Print b.Count, b.Doubled
b.Name = "renamed"
Print b.Name, b

// A member of Nil raises NilObjectException, as for any object.
Var none As Counter
Try
  none.Bump
Catch e As NilObjectException
  Print "caught:", e.Message
End Try
Print none Is Nil, a Is b, a Is a
