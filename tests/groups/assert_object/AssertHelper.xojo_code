#tag Class
Protected Class AssertHelper
	#tag Method, Flags = &h0
		Sub Compare(checker As Assert, expected As Integer, actual As Integer)
		  checker.AreEqual(expected, actual, "through the group's Assert")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Shared Sub Word(expected As Integer, actual As Integer)
		  Assert.AreEqual(expected, actual, "the word Assert")
		End Sub
	#tag EndMethod


End Class
#tag EndClass
