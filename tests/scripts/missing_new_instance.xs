' args: --missing PluginNewInstance
' A host that does not give the plug-in "PluginNewInstance": every
' operation that makes an object gives Nil and raises nothing. The host's
' own New still works.
Var p As New CGPointVOK(3, 4)
Print(p.X, p.Y)
Print(CGMakePointVOK(1, 2) Is Nil, p.ApplyAffineTransform(Nil) Is Nil, CGRectVOK.Zero Is Nil)
Var slice, remainder As CGRectVOK
slice = New CGRectVOK
Var frame As New CGRectVOK(0, 0, 10, 10)
frame.Divide(slice, remainder, 2, 0)
Print(slice Is Nil, remainder Is Nil)
' A method of the Nil the plug-in gave raises NilObjectException, as in Xojo
Try
  CGMakeRectVOK(0, 0, 10, 10).Divide(slice, remainder, 2, 0)
Catch e As NilObjectException
  Print("caught", e.Message)
End Try
