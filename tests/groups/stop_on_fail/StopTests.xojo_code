#tag Class
Protected Class StopTests
Inherits TestGroup
	#tag Event
		Sub Setup()
		  If CurrentTestResult.TestName = "SetupClears" Then StopTestOnFail = False
		End Sub
	#tag EndEvent

	#tag Method, Flags = &h0
		Sub Constructor(controller As TestController, groupName As String)
		  Super.Constructor(controller, groupName)
		  StopTestOnFail = True
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub InsideTest()
		  StopTestOnFail = False
		  Assert.Fail("cleared inside the test: reported")
		  Assert.Fail("and this one too")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub SetupClearsTest()
		  Assert.Fail("cleared in Setup: reported")
		  Assert.Fail("and this one too")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub StopsTest()
		  Assert.Fail("set in the constructor: the test stops here")
		  Assert.Fail("never reached")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
