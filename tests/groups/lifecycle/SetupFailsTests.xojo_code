#tag Class
Protected Class SetupFailsTests
Inherits TestGroup
	#tag Event
		Sub Setup()
		  Raise New RuntimeException("Setup cannot go on")
		End Sub
	#tag EndEvent

	#tag Event
		Sub TearDown()
		  Print("no TearDown without a Setup")
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub NeverRunsTest()
		  Print("never printed")
		End Sub
	#tag EndMethod
End Class
#tag EndClass
