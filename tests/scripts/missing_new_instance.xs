' args: --missing PluginNewInstance
' A host that does not give the plug-in "PluginNewInstance": every
' operation that makes an object gives Nil and raises nothing. The host's
' own New still works.
Var p As New CGPointVOK(3, 4)
Print(p.X, p.Y)
Print(CGMakePointVOK(1, 2) Is Nil, p.ApplyAffineTransform(Nil) Is Nil, CGRectVOK.Zero Is Nil)
Var slice, remainder As CGRectVOK
slice = New CGRectVOK
CGMakeRectVOK(0, 0, 10, 10).Divide(slice, remainder, 2, 0)
Print(slice Is Nil, remainder Is Nil)
