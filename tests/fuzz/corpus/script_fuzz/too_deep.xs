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
Print(------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------------1)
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
