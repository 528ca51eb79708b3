' Modules in a script: members written without a scope (or Global) are
' reached by their bare names anywhere, Public (or Protected) ones through
' the module's name, Private ones inside the module only; a module's own
' methods reach every member by its bare name. Properties keep their
' values for the whole run, constants and computed properties read as in
' a class.
Module Geometry
  Const kScale = 10
  Protected Const kUnit As String = "cm"
  Count As Integer
  Private mLog() As String
  Public Label As String = "geo"
  Tags() As String

  Function Twice(x As Integer) As Integer
    Note("Twice " + Str(x))
    Count = Count + 1
    Return x * 2 * kScale \ 10
  End Function
  Protected Function Triple(x As Integer) As Integer
    Return x * 3
  End Function
  Private Sub Note(line As String)
    mLog.Add(line)
  End Sub
  Global Function LogText() As String
    Return String.FromArray(mLog, "; ")
  End Function
  Property Doubled As Integer
    Get
      Return Count * 2
    End Get
    Set
      Count = value \ 2
    End Set
  End Property
End Module

Module Reports
  Function Report() As String
    Return Str(Twice(1)) + Geometry.kUnit + " after " + Str(Count) + " calls"
  End Function
End Module

Class Ruler
  Function Measure(x As Integer) As String
    Return Str(Geometry.Triple(x)) + Geometry.kUnit
  End Function
End Class

Print Twice(4), Geometry.Twice(5), Geometry.Triple(2), Count, Geometry.Count, Doubled
Print Report, LogText
Geometry.Tags.Add("x")
Tags(0) = "y"
Print Tags(0), Geometry.Tags(0), Tags.Count
Count = 10
Geometry.Label = "changed"
Doubled = 8
Print Geometry.Count, Geometry.Label, kScale, Geometry.kUnit, New Ruler().Measure(3)

' A variable of the same name hides a global member where it is seen.
If Count > 0 Then
  Var Count As String = "local"
  Print Count, Geometry.Count
End If
Print Count
