#tag Class
Protected Class ExportController
Inherits TestController
	#tag Event
		Sub AllTestsFinished()
		  // In the folder plughost runs in: the same XML as --junit writes.
		  ExportTestResults("exported.xml")
		  Try
		    ExportTestResults("no-such-folder/exported.xml")
		  Catch err As IOException
		    Print("IOException: " + err.Message)
		  End Try
		End Sub
	#tag EndEvent

	#tag Event
		Sub InitializeTestGroups()
		  Var exported As New ExportTests(Self, "Exported")
		End Sub
	#tag EndEvent


End Class
#tag EndClass
