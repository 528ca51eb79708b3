' Operator_Lookup: a name an object's class does not have goes to it, the
' name first: a read or a call to the Function (with the call's values as
' its ParamArray), an assignment to the Sub whose last parameter is
' Assigns. ParamArray takes "v() As T" as well as "v As T".
Class Bag
  Private mItems As Dictionary
  Sub Constructor()
    mItems = New Dictionary
  End Sub
  Function Operator_Lookup(name As String, ParamArray args() As Variant) As Variant
    If args.Count > 0 Then Return name + " called with " + Str(args.Count) + " values"
    Return mItems.Lookup(name, "no " + name)
  End Function
  Sub Operator_Lookup(name As String, Assigns value As Variant)
    mItems.Value(name) = value
  End Sub
  Function Size() As Integer
    Return mItems.Count
  End Function
End Class

Var b As New Bag
b.Colour = "red"
b.Count = 3
Print b.Colour, b.Count, b.Missing, b.Anything(1, 2), b.Size

Function Total(ParamArray values As Integer) As Integer
  Var sum As Integer
  For Each v As Integer In values
    sum = sum + v
  Next
  Return sum
End Function
Function Largest(ParamArray values() As Integer) As Integer
  Var most As Integer = values(0)
  For Each v As Integer In values
    most = Max(most, v)
  Next
  Return most
End Function
Print Total(1, 2, 3), Largest(4, 9, 2)

// An Operator_Lookup Sub beside a Function of the same parameters: the Sub
// for a statement, the Function for a value.
Class Both
  Sub Operator_Lookup(name As String, ParamArray args() As Variant)
    Print("the Sub for " + name + " with " + Str(args.Count))
  End Sub
  Function Operator_Lookup(name As String, ParamArray args() As Variant) As Variant
    Return "the Function for " + name
  End Function
End Class
Var both As New Both
both.Run(1, 2)
Print both.Read(1).StringValue
