' exit: 4
' Xojo does not let a function's result go unused: a compile error, and
' nothing runs.
Print("never printed")
Var r As CGRectVOK = CGMakeRectVOK(0, 0, 1, 1)
r.Inset(1, 1)
