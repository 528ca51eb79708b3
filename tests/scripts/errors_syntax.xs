' exit: 4
' A syntax error is reported at its line and column before anything runs.
Print("not printed: the script never starts")
Var r As Double = (1 + 2
