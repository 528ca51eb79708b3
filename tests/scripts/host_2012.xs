' args: --host-version 2012.5
' Below 2013.0 the three factories are registered one by one, with no module.
Var r As CGRectVOK = CGMakeRectVOK(1, 2, 3, 4)
Var p As CGPointVOK = CGMakePointVOK(5, 6)
Var s As CGSizeVOK = CGMakeSizeVOK(7, 8)
Print(r.Left, r.Height, p.Y, s.Width)
