#tag Class
Protected Class FilterController
Inherits TestController
	#tag Event
		Sub AllTestsFinished()
		  Print("all finished: " + Counts)
		  Print("the run took time: " + Str(Duration > 0) + ", running " + IsRunning.ToString)
		End Sub
	#tag EndEvent

	#tag Event
		Sub GroupFinished(group As TestGroup)
		  Print(group.Name + " finished: " + Counts + ", running " + IsRunning.ToString)
		End Sub
	#tag EndEvent

	#tag Event
		Sub InitializeTestGroups()
		  Var alpha As New PickTests(Self, "Alpha")
		  Var beta As New PickTests(Self, "Beta")
		  Var gamma As New PickTests(Self, "Gamma")
		  Var none() As String
		  Try
		    FilterTests(none, none)
		  Catch err As RuntimeException
		    Print("no pattern: " + err.Message)
		  End Try
		  // Alpha whole; Beta's tests starting with T but Three; Gamma's One,
		  // then all of Gamma left out.
		  FilterTests(Array("alpha", "Beta.T*", "Gamma.OneTest"), Array("beta.three", "gamma"))
		  Print("filtered: " + Counts + ", running " + IsRunning.ToString)
		  For Each group As TestGroup In Array(alpha, beta, gamma)
		    Var kept() As String
		    For Each result As TestResult In group.Results
		      If result.IncludeMethod Then kept.Add(result.TestName)
		    Next
		    Print("  " + group.Name + " " + group.IncludeGroup.ToString + ": " + String.FromArray(kept, " "))
		  Next
		End Sub
	#tag EndEvent

	#tag Event
		Sub TestFinished(result As TestResult, group As TestGroup)
		  Print("finished " + group.Name + "." + result.TestName + ": " + Counts)
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Function Counts() As String
		  Return Str(GroupCount) + " groups, " + Str(RunGroupCount) + " run, " + Str(AllTestCount) + " tests, " + _
		  Str(RunTestCount) + " run, " + Str(PassedCount) + " passed, " + Str(FailedCount) + " failed, " + _
		  Str(SkippedCount) + " skipped, " + Str(NotImplementedCount) + " n/a"
		End Function
	#tag EndMethod


End Class
#tag EndClass
