#tag Class
Protected Class CountTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub BeforeAnyTest()
		  // Before a result is decided, each of the group's tests is not
		  // implemented, or skipped when it is left out.
		  Print("before any: " + Counts(Me))
		  Var results() As TestResult = Results
		  Var names() As String
		  For Each result As TestResult In results
		    names.Add(result.TestName + " " + result.Result + " " + result.IncludeMethod.ToString)
		  Next
		  Print(String.FromArray(names, ", "))
		  Assert.AreSame(results(0), CurrentTestResult, "the first result is this test's")
		  Assert.AreEqual(0.0, results(1).Duration, "no time before a test runs")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Shared Function Counts(group As TestGroup) As String
		  Return group.Name + ": " + Str(group.TestCount) + " tests, " + Str(group.PassedTestCount) + " passed, " + _
		  Str(group.FailedTestCount) + " failed, " + Str(group.SkippedTestCount) + " skipped, " + _
		  Str(group.NotImplementedCount) + " n/a, " + Str(group.RunTestCount) + " run"
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub FailsTest()
		  Assert.Fail("on purpose")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub LaterTest()
		  Print("later: " + Counts(Me))
		  // Duration: the seconds of the tests that passed or failed.
		  Var seconds As Double
		  Var results() As TestResult = Results
		  For Each result As TestResult In results
		    If result.Result = TestResult.Passed Or result.Result = TestResult.Failed Then seconds = seconds + result.Duration
		  Next
		  Assert.AreEqual(seconds, Duration, "the group's Duration")
		  Assert.IsTrue(Duration > 0, "a test that ran took time")
		  Assert.IsTrue(results(1).Duration > 0, "the failed test's time")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub NoAssertionTest()
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub RaisesTest()
		  Raise New InvalidArgumentException("on purpose")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub SkippedTest()
		  Assert.Fail("left out by the command line")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
