' args: --refuse CGRectVOK
' The host refuses to make rectangles; other classes are made as usual.
Var r As New CGRectVOK(1, 2, 3, 4)
Print(r Is Nil, CGMakeRectVOK(1, 2, 3, 4) Is Nil, CGMakePointVOK(1, 2) Is Nil)
' A Nil rectangle counts as 0, 0, 0, 0
Print(r.Width, r.IsEmpty, r.ContainsPoint(Nil), r.Origin.X)
