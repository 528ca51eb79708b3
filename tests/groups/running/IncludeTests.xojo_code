#tag Class
Protected Class IncludeTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub DroppedTest()
		  Assert.Fail("left out by SetIncludeMethods(False)")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub KeptTest()
		  Assert.IsTrue(IsRunning, "the second group runs after the first stopped")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
