#tag Class
Protected Class PickTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub OneTest()
		  Assert.Pass
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub ThreeTest()
		  Assert.Fail("on purpose")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub TwoTest()
		End Sub
	#tag EndMethod


End Class
#tag EndClass
