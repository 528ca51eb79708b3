#tag Class
Protected Class CountController
Inherits TestController
	#tag Event
		Sub AllTestsFinished()
		  Print("all tests finished")
		End Sub
	#tag EndEvent

	#tag Event
		Sub GroupFinished(group As TestGroup)
		  Print("group " + group.Name + " finished: " + CountTests.Counts(group))
		End Sub
	#tag EndEvent

	#tag Event
		Sub InitializeTestGroups()
		  Var counting As New CountTests(Self, "Counting")
		  Var left As New CountTests(Self, "Left out")
		  left.IncludeGroup = False
		End Sub
	#tag EndEvent

	#tag Event
		Sub TestFinished(result As TestResult, group As TestGroup)
		  Var message As String = result.Message.ReplaceAll(&u0A, " | ")
		  Print("finished " + result.TestName + ": " + result.Result + " [" + message + "]" + _
		  If(group.CurrentTestResult Is result, "", " (not the group's current result)"))
		  Print("  " + CountTests.Counts(group))
		End Sub
	#tag EndEvent


End Class
#tag EndClass
