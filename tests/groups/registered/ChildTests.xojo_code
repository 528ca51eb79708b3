#tag Class
Protected Class ChildTests
Inherits BaseTests
	#tag Method, Flags = &h0
		Sub OwnTest()
		  Assert.AreEqual("Named by the controller", Name, "the name is trimmed")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub FromBaseTest()
		  Assert.IsTrue(Me IsA ChildTests, "the subclass's copy runs")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
