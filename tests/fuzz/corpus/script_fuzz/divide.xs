Var r As CGRectVOK = CGMakeRectVOK(0, 0, 10, 10)
Var s, t As CGRectVOK
r.Divide(s, t, 3, 2)
Print(s.Width, t.Width, r.Origin.X, r.Size.Height)
