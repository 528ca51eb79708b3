Var nothing As Ptr
Try
  Var r As New CGRectVOK(nothing)
Catch e As NilObjectException
  Print(e.Message, e.ErrorNumber)
Finally
  Print("done")
End Try
Var t As CGAffineTransformVOK = Nil
Print(t.IsIdentity, t * CGAffineTransformVOK.MakeRotation(0.5))
