' Plug-in calls: two rectangles made, their intersection and its MidX, each trip.
Var total As Double
For i As Integer = 1 To %N%
  Var a As CGRectVOK = CGMakeRectVOK(i Mod 50, 0, 50, 50)
  Var b As CGRectVOK = CGMakeRectVOK(25, 25, 50, 50)
  total = total + a.Intersection(b).MidX
Next
Var twice As Integer = total * 2
Print(twice)
