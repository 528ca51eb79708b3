#tag Class
Protected Class HeardTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub RaisedTest()
		  Assert.Pass("passes, then its TestFinished raises")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub ThenTest()
		  Assert.Pass("the run goes on after it")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
