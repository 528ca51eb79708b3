' args: @SAMPLE@
' exit: 3
' --ledger names the reference a plug-in releases once too often.
Var s As New Shape
s.Overrelease
Print("released twice")
