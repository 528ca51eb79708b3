' exit: 4
' A call that fits no declaration lists the candidates.
Var p As New CGPointVOK("three", 4)
