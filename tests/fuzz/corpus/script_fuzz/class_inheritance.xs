' Subclasses: inherited properties and methods, overrides chosen by the
' object's own class wherever it is held, Super. for the overridden method,
' overloads by argument types, interfaces, IsA and casts.
Interface Shape
  Function Area() As Double
End Interface

Class Base Implements Shape
  Label As String = "base"
  Function Area() As Double
    Return 0
  End Function
  Function Describe() As String
    Return Label + " with area " + Str(Area)
  End Function
  Function Scaled(by As Integer) As String
    Return "by the Integer " + Str(by)
  End Function
  Function Scaled(by As Double) As String
    Return "by the Double " + Str(by)
  End Function
  Function Scaled(by As String) As String
    Return "by the String " + by
  End Function
End Class

// A Sub beside Functions of its name: a call whose value is used is to a
// Function, a call statement to the Sub that fits it best.
Class Adder
  Total As Integer
  Function Add(x As Integer, y As Integer) As Integer
    Return x + y
  End Function
  Sub Add(x As Variant, y As Integer)
    Total = Add(x, y)
  End Sub
End Class

Class Square Inherits Base
  Side As Double = 2
  Sub Constructor(side As Double)
    Me.Side = side
    Label = "square"
  End Sub
  Function Area() As Double
    Return Side * Side
  End Function
  Function Describe() As String
    Return "[" + Super.Describe + "]"
  End Function
End Class

Class Cube Inherits Square
  Function Area() As Double
    Return 6 * Super.Area
  End Function
End Class

Var shapes() As Base
shapes.Add(New Base)
shapes.Add(New Square(3))
shapes.Add(New Cube(1))
For Each s As Base In shapes
  Print s.Describe, s IsA Square, s IsA Cube, s IsA Shape
Next
Print shapes(0).Scaled(2), shapes(0).Scaled(2.5), shapes(0).Scaled("x")
Var adder As New Adder
Var v As Variant = 40
adder.Add(v, 2)
Print adder.Total, adder.Add(1, 2)

// Through an interface, the object's own method runs.
Var any As Shape = shapes(2)
Print any.Area, any IsA Base, any IsA Object

// A cast checks the object's class.
Var sq As Square = Square(shapes(2))
Print sq.Side
Try
  sq = Square(shapes(0))
Catch e As IllegalCastException
  Print "caught:", e.Message
End Try
