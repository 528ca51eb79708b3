' args: --missing REALLoadObjectMethod
' The hidden Debugging switch turns on the plug-in's optional log lines. The
' host here cannot make memory blocks, so Binary raises; with Debugging on
' the plug-in also says so in its log (standard error).
Var p As New CGPointVOK(1, 2)
Print("Debugging", QuarvelindGlobalsVOK.Debugging)
Try
  Print(p.Binary)
Catch e As OutOfMemoryException
  Print("quiet:", e.Message)
End Try
QuarvelindGlobalsVOK.Debugging = True
Print("Debugging", QuarvelindGlobalsVOK.Debugging)
Try
  Print(p.Binary)
Catch e As RuntimeException
  Print("logged:", e.Message)
End Try
quarvelindglobalsvok.debugging = False
