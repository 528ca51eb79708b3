#tag Class
Protected Class TestFailedException
Inherits RuntimeException
End Class
#tag EndClass
