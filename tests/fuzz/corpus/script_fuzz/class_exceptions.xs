' Script exception classes, a Sub Operator_Convert and scoped members: a
' seed for the fuzzer's class paths.
Class ParseError Inherits RuntimeException
  Private Column As Integer
  Sub Constructor(at As Integer)
    Super.Constructor("cannot read", at)
    Column = at
  End Sub
  Function Where() As String
    Return Message + " at " + Str(Column)
  End Function
End Class
Class Celsius
  Protected Degrees As Double
  Sub Operator_Convert(value As Double)
    Degrees = value
  End Sub
  Function Value() As Double
    Return Degrees
  End Function
End Class
Var c As Celsius = 21.5
Try
  Raise New ParseError(CType(c.Value, Integer))
Catch e As ParseError
  Print e.Where, e.ErrorNumber
Catch e As RuntimeException
  Print e.Message
End Try
