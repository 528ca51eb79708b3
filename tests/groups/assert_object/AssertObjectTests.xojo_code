#tag Class
Protected Class AssertObjectTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub AnotherGroupsTest()
		  // An instance that runs no test: its Assert records nowhere.
		  Var other As New AssertObjectTests
		  Var owned As Boolean = other.Checker.Group Is other
		  other.Checker.Fail("recorded nowhere")
		  Var state As String = CurrentTestResult.Result
		  Var failures As Integer = Assert.FailCount
		  Assert.AreEqual(TestResult.NotImplemented, state, "nothing decided by the other Assert")
		  Assert.AreEqual(0, failures, "no failure counted")
		  Assert.IsTrue(owned, "the other instance's Assert belongs to it")
		  Assert.AreDifferent(Assert, other.Checker, "each instance has an Assert of its own")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Checker() As Assert
		  Return Assert
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub HandedOnTest()
		  // The group's Assert, given to code outside the group, records for it.
		  Var helper As New AssertHelper
		  helper.Compare(Assert, 2, 3)
		  Assert.AreEqual(TestResult.Failed, CurrentTestResult.Result, "failed through the handed-on Assert")
		  Assert.AreEqual(1, Assert.FailCount)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub MessagesTest()
		  // The result's Message holds XojoUnit's lines, joined with line feeds.
		  Assert.Message("  a note  ")
		  Assert.Message("")
		  Assert.Fail("Failed!")
		  Assert.Fail("x", "y")
		  Assert.AreEqual(3, 4)
		  Var expected As String = "a note" + &u0A + ": Failed!" + &u0A + "y: x" + &u0A + ": Expected [3] but was [4]."
		  Var kept As String = CurrentTestResult.Message
		  CurrentTestResult.Result = TestResult.Passed
		  CurrentTestResult.Message = ""
		  Assert.AreSame(expected, kept, "the result's Message")
		  Assert.AreEqual(TestResult.Passed, CurrentTestResult.Result)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OneObjectTest()
		  Assert.IsNotNil(Assert, "the group's Assert")
		  Assert.AreSame(Assert, Assert, "one object, read again")
		  Assert.AreSame(Me, Assert.Group, "its group")
		  Var kept As Assert = Assert
		  kept.Pass("through a variable of the class")
		  Assert.AreEqual(TestResult.Passed, CurrentTestResult.Result)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub PassMessageTest()
		  Assert.Pass(" passed ")
		  Assert.AreEqual("passed", CurrentTestResult.Message, "a Pass adds its message")
		  Assert.Fail("now failed")
		  Assert.Pass("not added after a failure")
		  Assert.AreEqual("passed" + &u0A + ": now failed", CurrentTestResult.Message)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Shared Sub SharedCheck()
		  // No group of its own here: the word Assert, for the running test.
		  Assert.AreEqual(5, 6, "from a shared method")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub WordTest()
		  // The word Assert, in code outside any group, records for the running test.
		  AssertHelper.Word(7, 8)
		  SharedCheck
		End Sub
	#tag EndMethod


End Class
#tag EndClass
