#tag Class
Protected Class GoOnTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub TwoFailuresTest()
		  Assert.Fail("first")
		  Assert.Fail("second, unless the group stops at the first")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
