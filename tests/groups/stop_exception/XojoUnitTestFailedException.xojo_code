#tag Class
Protected Class XojoUnitTestFailedException
Inherits RuntimeException
End Class
#tag EndClass
