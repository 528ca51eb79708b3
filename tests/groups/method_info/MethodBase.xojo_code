#tag Class
Protected Class MethodBase
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub InheritedTest()
		  Assert.Pass("the base's own test")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OverriddenTest()
		  Assert.Fail("the base's copy ran")
		End Sub
	#tag EndMethod


	#tag Property, Flags = &h0
		Shared Calls As Integer
	#tag EndProperty


End Class
#tag EndClass
