' exit: 1
' args: @SAMPLE@
' plughost serves any plug-in: calls go out by the registered declarations.
' The sample plug-in has overloads, a subclass, a property the host reads
' from the instance, String results, operators and its own exception.
Var s As New Shape(5)
Print(s.Corners, s.Sides, s.Area, s.Name)
s.Sides = 6
Print(s.Corners, s.Scaled(1.5).Area)

// A Square in a Shape variable runs the Square's Corners
Var q As Shape = New Square
Print(q.Corners, q.Name, q IsA Square, q IsA Shape, s IsA Square)

// Overloads chosen by argument types; defaults filled in
Print(s.Pick(1, 1.5), s.Pick(1.5, 1))
Var total As Shape = s + q
Print(total.Corners, s > q, s = q, s < q, s <> q)
// Shape has only Operator_MultiplyRight: the right operand takes the call
Print((2 * s).Area)
Print(SampleTwice(21))
Try
  Shape.Fail
Catch e As RuntimeException
  Print(e, e.ErrorNumber, e IsA OutOfBoundsException)
End Try
Shape.Fail(3)
Print("not reached")
