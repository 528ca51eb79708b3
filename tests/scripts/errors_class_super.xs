' exit: 4
' Of the classes the host and the plug-in register, a script class inherits
' only the host's exceptions.
Class Exceptional Inherits OutOfBoundsException
End Class
Class Marker Inherits CGPointVOK
End Class
