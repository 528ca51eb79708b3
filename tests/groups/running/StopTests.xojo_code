#tag Class
Protected Class StopTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub AFirstTest()
		  Assert.IsTrue(IsRunning, "a test's instance answers for its running group")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub BStopTakenBackTest()
		  Stop
		  Start
		  Assert.Pass("Start takes the Stop back")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub CStopsTest()
		  Stop
		  Assert.IsTrue(IsRunning, "the group ends after this test")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub DAfterStopTest()
		  Assert.Fail("ran after the group stopped")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub EAfterStopTest()
		  Assert.Fail("ran after the group stopped")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
