' exit: 1
' An exception nothing catches goes to the App's UnhandledException
' before the run ends, as a console app quits after it; the run still
' ends as an uncaught exception's, whatever the handler gives.
Class App Inherits ConsoleApplication
  Event Function UnhandledException(error As RuntimeException) As Boolean
    Print "App saw " + Introspection.GetType(error).Name + ": " + error.Message
    Return True
  End Function
End Class
Class Boom Inherits RuntimeException
End Class
Sub Deep()
  Raise New Boom("bang")
End Sub
Print "start"
Deep
Print "not reached"
