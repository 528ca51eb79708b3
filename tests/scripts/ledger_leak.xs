' args: @SAMPLE@
' exit: 3
' --ledger names the reference a plug-in keeps and exits with 3.
Var s As New Shape
Print(s.Leak)
