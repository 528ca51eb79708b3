' args: --refuse CGRectVOK
' The host refuses to make rectangles; other classes are made as usual.
Var r As New CGRectVOK(1, 2, 3, 4)
Print(r Is Nil, CGMakeRectVOK(1, 2, 3, 4) Is Nil, CGMakePointVOK(1, 2) Is Nil)
' Xojo stops a member of the Nil rectangle before the plug-in runs
Try
  Print(r.Width)
Catch e As NilObjectException
  Print("caught", e.Message)
End Try
' As an argument a Nil rectangle counts as 0, 0, 0, 0
Print(CGMakePointVOK(0, 0).ApplyAffineTransform(Nil).X)
