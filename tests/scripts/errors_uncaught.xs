' exit: 1
' An exception no Catch takes ends the run at the line that raised it.
Var nothing As Ptr
Print("before")
Var p As New CGPointVOK(nothing)
Print("not reached")
