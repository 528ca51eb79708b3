' More of what a class holds: enums (Integer values, named through the
' class or, in its methods, alone), methods with an Assigns parameter
' (M(i) = v), and a member that has a class's or a builtin's name (a
' property Assert As Assert), which the class's methods mean by it.
Class Outcome
  Enum Kinds
    Passed
    Failed = 5
    Skipped
  End Enum
  Kind As Integer = Kinds.Passed
  Function IsFailed() As Boolean
    Return Kind = Kinds.Failed
  End Function
End Class

Class Grid
  Private mCells() As Integer
  Sub Constructor()
    mCells.ResizeTo(3)
  End Sub
  Sub Cell(index As Integer, Assigns value As Integer)
    mCells(index) = value * 10
  End Sub
  Function Cell(index As Integer) As Integer
    Return mCells(index)
  End Function
End Class

Class Assert
  Function Check() As String
    Return "the class Assert"
  End Function
End Class

Class Group
  Private mAssert As Assert
  Sub Constructor()
    mAssert = New Assert
  End Sub
  Property Assert As Assert
    Get
      Return mAssert
    End Get
  End Property
  Function Run() As String
    Return Assert.Check
  End Function
End Class

Var o As New Outcome
Print Outcome.Kinds.Passed, Outcome.Kinds.Failed, Outcome.Kinds.Skipped, o.IsFailed
o.Kind = Outcome.Kinds.Failed
Print o.IsFailed

Var g As New Grid
g.Cell(2) = 7
Print g.Cell(2), g.Cell(0)

Print New Group().Run

' A shared array property's element, through the class's name and in its
' methods by name alone.
Class Registry
  Shared Names() As String
  Shared Function First() As String
    Return Names(0)
  End Function
End Class
Registry.Names.Add("a")
Registry.Names.Add("b")
Registry.Names(1) = "c"
Print Registry.Names(1), Registry.First, Registry.Names.Count
