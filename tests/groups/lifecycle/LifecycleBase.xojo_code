#tag Class
Protected Class LifecycleBase
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub InheritedTest()
		  Assert.IsTrue(Me IsA LifecycleBase)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OverriddenTest()
		  Assert.Fail("the superclass's copy of an overridden test never runs")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
