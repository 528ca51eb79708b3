#tag Class
Protected Class BaseTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub FromBaseTest()
		  Assert.AreEqual("BaseTests", Name, "a group registered without a name goes by its class")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
