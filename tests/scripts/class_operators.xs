' Operator_ methods of a script class: the left operand's, else the right
' one's ...Right; Operator_Compare gives the comparisons. Script classes and
' the plug-in's classes mix: a property of a plug-in class, a plug-in object
' held by a script object (the ledger stays clean when both go).
Class Money
  Cents As Integer
  Sub Constructor(c As Integer)
    Cents = c
  End Sub
  Function Operator_Add(other As Money) As Money
    Return New Money(Cents + other.Cents)
  End Function
  Function Operator_Multiply(by As Integer) As Money
    Return New Money(Cents * by)
  End Function
  Function Operator_MultiplyRight(by As Integer) As Money
    Return New Money(Cents * by)
  End Function
  Function Operator_Compare(other As Money) As Integer
    Return Cents - other.Cents
  End Function
  Function Show() As String
    Return Str(Cents) + "c"
  End Function
End Class

Var a As New Money(150)
Var b As New Money(75)
Print((a + b).Show, (a * 2).Show, (3 * b).Show)
Print(a > b, a = b, a < b, a = New Money(150), a Is New Money(150))

Class Marker
  Where As CGPointVOK
  Area As CGRectVOK = CGMakeRectVOK(0, 0, 2, 3)
  Function Moved(dx As Double) As CGPointVOK
    Return CGMakePointVOK(Where.X + dx, Where.Y)
  End Function
End Class

Var m As New Marker
m.Where = New CGPointVOK(1, 2)
Print(m.Where.X, m.Moved(10).X, m.Area.Width * m.Area.Height)
m = Nil

// The unary operators: -x calls Operator_Negate, Not x Operator_Not, each a
// Function without parameters whose result is the expression's.
Class Vector
  Var X As Double
  Var Y As Double
  Sub Constructor(x As Double, y As Double)
    Self.X = x
    Self.Y = y
  End Sub
  Function Operator_Negate() As Vector
    Return New Vector(-X, -Y)
  End Function
  Function Operator_Not() As Boolean
    Return X = 0 And Y = 0
  End Function
End Class
Var v As New Vector(3, -4)
Var w As Vector = -v
Print w.X, w.Y, (-(-v)).X, Not v, Not New Vector(0, 0)
If Not New Vector(0, 0) Then Print "the zero vector"
