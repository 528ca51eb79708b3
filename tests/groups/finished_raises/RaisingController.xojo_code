#tag Class
Protected Class RaisingController
Inherits TestController
	#tag Event
		Sub InitializeTestGroups()
		  Var group As New HeardTests(Self, "Heard")
		End Sub
	#tag EndEvent

	#tag Event
		Sub TestFinished(result As TestResult, group As TestGroup)
		  Print("heard " + result.TestName + ": " + result.Result)
		  If result.TestName = "Raised" Then Raise New UnsupportedOperationException("raised by TestFinished")
		End Sub
	#tag EndEvent


End Class
#tag EndClass
