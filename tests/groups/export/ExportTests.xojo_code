#tag Class
Protected Class ExportTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub EmptyTest()
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub FailsTest()
		  Assert.AreEqual("<a & ""b"">", "c", "markup in a message")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub PassesTest()
		  Assert.Pass
		End Sub
	#tag EndMethod


End Class
#tag EndClass
