#tag Class
Protected Class ResultTests
Inherits TestGroup
	#tag Event
		Sub TearDown()
		  // Set on the instance that goes: the next test's starts without it.
		  StopTestOnFail = True
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub ForcedPassTest()
		  Assert.Fail("on purpose")
		  Assert.IsTrue(Assert.Group.CurrentTestResult.Result = TestResult.Failed, "failed so far")
		  Assert.Group.CurrentTestResult.Result = TestResult.Passed
		  Assert.Pass("passed after all")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub GroupTest()
		  Assert.AreSame(Me, Assert.Group, "the running test's group")
		  Assert.AreEqual("Group", CurrentTestResult.TestName)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub PassAfterFailTest()
		  Assert.Fail("a failure stays")
		  Assert.Pass("a Pass does not undo it")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub StopsTest()
		  Assert.AreEqual(1, 2, "goes on")
		  StopTestOnFail = True
		  Assert.AreEqual(3, 4, "stops here")
		  Print("never printed")
		  Assert.Fail("never reached")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub StopCaughtTest()
		  StopTestOnFail = True
		  Try
		    Assert.Fail("caught by the test")
		  Catch e As RuntimeException
		    Print("the test's own Catch takes the stop")
		  End Try
		  Print("and it goes on")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub StopNotKeptTest()
		  Assert.IsFalse(StopTestOnFail, "a fresh instance's StopTestOnFail")
		  Assert.Fail("one")
		  Assert.Fail("two: the test goes on")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
