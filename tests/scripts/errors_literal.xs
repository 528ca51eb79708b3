' exit: 4
' A number literal beyond the range of a Double does not compile.
Print("never printed")
Var d As Double = 1.5e308 * 10
Var e As Double = 2e308
