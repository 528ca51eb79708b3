' exit: 4
' A misspelt library class is suggested, though the script needs none of them.
Class Clock
  Inherits Tmer
End Class
Print("not printed")
