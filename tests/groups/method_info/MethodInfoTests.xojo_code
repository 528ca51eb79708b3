#tag Class
Protected Class MethodInfoTests
Inherits MethodBase
	#tag Method, Flags = &h0
		Sub Constructor()
		  // A group's constructor may register it with no controller: its
		  // results are still one per test, and the filters still apply.
		  Super.Constructor(Nil, "")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function CountedTest() As Boolean
		  Calls = Calls + 1
		  Assert.Pass("counted")
		  Return True
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub InvokesOnTheGroupTest()
		  Var counted, overridden As TestResult
		  For Each result As TestResult In Results
		    If result.TestName = "Counted" Then counted = result
		    If result.TestName = "Overridden" Then overridden = result
		  Next
		  Var before As Integer = Calls
		  Var returned As Variant = counted.MethodInfo.Invoke(Me)
		  Assert.IsTrue(returned.BooleanValue, "a Function test's value")
		  Call overridden.MethodInfo.Invoke(Me)
		  Assert.AreEqual(before + 2, Calls, "Invoke ran the subclass's copy of an overridden test")
		  Call overridden.MethodInfo.Invoke(New MethodInfoTests)
		  Assert.AreEqual(before + 3, Calls, "on another instance of the group")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub ListsTheMethodsTest()
		  For Each result As TestResult In Results
		    Var info As MethodInfo = result.MethodInfo
		    Print(result.TestName + ": " + info.Name + ", " + Str(info.GetParameters.Count) + " parameters, shared " + _
		    info.IsShared.ToString)
		  Next
		  Assert.AreSame(CurrentTestResult.MethodInfo, Results()(2).MethodInfo, "the result's own object")
		  Assert.AreEqual("ListsTheMethodsTest", CurrentTestResult.MethodInfo.Name)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OverriddenTest()
		  Calls = Calls + 1
		  Assert.Pass("the subclass's copy")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub PickedTest()
		  Assert.Pass("the one without parameters is the test")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub PickedTest(times As Integer)
		  Assert.Fail("the overload with a parameter ran " + Str(times))
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Shared Sub SharedTest()
		  Assert.Pass("a shared test")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
