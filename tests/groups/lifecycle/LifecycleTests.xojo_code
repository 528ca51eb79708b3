#tag Class
Protected Class LifecycleTests
Inherits LifecycleBase
	#tag Event
		Sub Setup()
		  SetupCount = SetupCount + 1
		  Print("setup " + Name)
		End Sub
	#tag EndEvent

	#tag Event
		Sub TearDown()
		  SetupCount = SetupCount - 1
		  Print("teardown")
		End Sub
	#tag EndEvent

	#tag Event
		Function UnhandledException(err As RuntimeException, methodName As String) As Boolean
		  Print("unhandled in " + methodName + ": " + err.Message)
		  If methodName <> "HandledException" Then Return False
		  Assert.Pass("handled")
		  Return True
		End Function
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub CleanSlate1Test()
		  Assert.AreEqual(0, Counter, "a fresh instance per test")
		  Counter = Counter + 1
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub CleanSlate2Test()
		  Assert.AreEqual(0, Counter, "a fresh instance per test")
		  Counter = Counter + 1
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub SetupBeforeEachTest()
		  Assert.AreEqual(1, SetupCount, "the last TearDown ran before this Setup")
		  Runs = Runs + 1
		  Assert.IsTrue(Runs >= 1, "a shared property lives from test to test")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub SharedStateTest()
		  Runs = Runs + 1
		  Assert.IsTrue(Runs >= 1)
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub HandledExceptionTest()
		  Var p As CGPointVOK
		  Print(p.X)
		  Assert.Fail("never reached")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub UnhandledExceptionTest()
		  Assert.Pass
		  Raise New OutOfBoundsException("out of bounds on purpose")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub NotImplementedTest()
		  
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OnlyMessageTest()
		  Assert.Message("a message alone neither passes nor fails a test")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function ValueTest() As Integer
		  Assert.AreEqual(0.3, 0.1 + 0.2)
		  Assert.Message("a Function is a test too")
		  Return 1
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OverriddenTest()
		  Assert.Pass
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub WithParameterTest(x As Integer)
		  Assert.Fail("a method with a parameter is no test")
		End Sub
	#tag EndMethod


	#tag Property, Flags = &h0
		Counter As Integer
	#tag EndProperty

	#tag Property, Flags = &h0
		Shared Runs As Integer
	#tag EndProperty

	#tag Property, Flags = &h0
		Shared SetupCount As Integer
	#tag EndProperty
End Class
#tag EndClass
