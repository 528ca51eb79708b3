#tag Class
Protected Class OneTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub OneTest()
		  Assert.Pass
		End Sub
	#tag EndMethod
End Class
#tag EndClass
