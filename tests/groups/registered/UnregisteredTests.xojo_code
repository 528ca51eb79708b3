#tag Class
Protected Class UnregisteredTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub NeverRunsTest()
		  Assert.Fail("a group the controller does not register does not run")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
