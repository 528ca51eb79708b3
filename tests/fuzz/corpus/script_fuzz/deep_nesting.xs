Var x As Integer = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
If True Then
x = x + 1
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
End If
Print(x)
