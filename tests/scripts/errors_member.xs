' exit: 4
' Members are settled from the declared type of the expression.
Var r As CGRectVOK = CGMakeRectVOK(0, 0, 1, 1)
Var u As CGRectVOK = r.Unoin(r)
