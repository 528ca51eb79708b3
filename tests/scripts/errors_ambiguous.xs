' args: @SAMPLE@
' exit: 4
' Two declarations that fit equally well: the call is ambiguous.
Var s As New Shape
Print(s.Pick(1, 1))
