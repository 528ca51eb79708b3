#tag Class
Protected Class AsyncTests
Inherits TestGroup
	#tag Event
		Sub TearDown()
		  If Pending <> Nil Then
		    Pending.RunMode = Timer.RunModes.Off
		    RemoveHandler Pending.Action, WeakAddressOf Fired
		    Pending = Nil
		  End If
		  Print("teardown, awaiting: " + IsAwaitingAsync.ToString)
		End Sub
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub CompletesTest()
		  Pending = New Timer
		  AddHandler Pending.Action, WeakAddressOf Fired
		  Pending.Period = 50
		  Pending.RunMode = Timer.RunModes.Single
		  AsyncAwait 3
		  Print("the test returns before its Timer runs")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub ErrorIfTest()
		  ErrorIf(False, "holds")
		  ErrorIf(True, "the condition is an error")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h21
		Private Sub Fired(sender As Timer)
		  Print("the Timer ran")
		  Assert.Pass("completed")
		  AsyncComplete
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub LoggedOnlyTest()
		  StartTestTimer("part")
		  LogTestTimer("part", "stage")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub TimersTest()
		  StartTestTimer
		  StartTestTimer("other")
		  Var stopAt As Double = System.Microseconds + 2000
		  While System.Microseconds < stopAt
		  Wend
		  Assert.IsTrue(GetTestTimer >= 2000, "microseconds since the start")
		  Var first As Double = GetTestTimer("other")
		  Assert.IsTrue(GetTestTimer("other") >= first, "a timer goes on")
		  Try
		    Call GetTestTimer("never started")
		    Assert.Fail("a timer never started raises")
		  Catch e As KeyNotFoundException
		    Assert.Pass
		  End Try
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub TimesOutTest()
		  AsyncAwait 0.2
		End Sub
	#tag EndMethod


	#tag Property, Flags = &h21
		Private Pending As Timer
	#tag EndProperty


End Class
#tag EndClass
