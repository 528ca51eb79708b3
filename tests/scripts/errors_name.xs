' exit: 4
' Names are settled before anything runs; a near miss gets a suggestion.
Var distance As Double = 3
Print("not printed: the script never starts")
Print(distnace * 2)
