#tag Class
Protected Class TimerTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub LoggedTest()
		  // Each line in the unit that suits the time: microseconds up to a
		  // millisecond, then milliseconds, then seconds.
		  StartTestTimer("part")
		  LogTestTimer("part", "at once")
		  Wait(5000)
		  LogTestTimer("part")
		  StartTestTimer
		  Wait(1050000)
		  LogTestTimer("", "longer")
		  LogTestTimer
		  Assert.Fail("so that the report lists the lines")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h21
		Private Sub Wait(microseconds As Double)
		  Var stopAt As Double = System.Microseconds + microseconds
		  While System.Microseconds < stopAt
		  Wend
		End Sub
	#tag EndMethod


End Class
#tag EndClass
