#tag Class
Protected Class RunController
Inherits TestController
	#tag Event
		Sub GroupFinished(group As TestGroup)
		  Print(group.Name + " finished, running " + group.IsRunning.ToString + ": " + States(group))
		  group.ClearResults(True)
		  Print("  cleared as skipped: " + States(group))
		  group.ClearResults
		  Print("  cleared: " + States(group))
		End Sub
	#tag EndEvent

	#tag Event
		Sub InitializeTestGroups()
		  Var stopping As New StopTests(Self, "Stopping")
		  Var narrowed As New IncludeTests(Self, "Narrowed")
		  narrowed.SetIncludeMethods(False)
		  For Each result As TestResult In narrowed.Results
		    If result.TestName = "Kept" Then result.IncludeMethod = True
		  Next
		  Print("before the run: running " + stopping.IsRunning.ToString + ", " + States(narrowed))
		  // Stop and Start do nothing to a group that is not running.
		  stopping.Stop
		  narrowed.Start
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Shared Function States(group As TestGroup) As String
		  Var states() As String
		  For Each result As TestResult In group.Results
		    states.Add(result.TestName + " " + result.Result + If(result.IncludeMethod, "", " (left out)") + _
		    If(result.Message = "" And result.Duration = 0, "", " (recorded)"))
		  Next
		  Return String.FromArray(states, ", ")
		End Function
	#tag EndMethod


End Class
#tag EndClass
