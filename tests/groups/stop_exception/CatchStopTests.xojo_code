#tag Class
Protected Class CatchStopTests
Inherits TestGroup
	#tag Method, Flags = &h0
		Sub CaughtAndRaisedOnTest()
		  StopTestOnFail = True
		  Try
		    Assert.IsTrue(False, "stops the test")
		  Catch e As XojoUnitTestFailedException
		    Assert.Message("the test's Catch takes the stop: " + Str(e IsA RuntimeException))
		    Raise e
		  End Try
		  Assert.Message("never reached")
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Sub OwnFailuresAreOthersTest()
		  Try
		    Raise New NilObjectException("not a stop")
		  Catch e As XojoUnitTestFailedException
		    Assert.Fail("a NilObjectException is no stop")
		  Catch e As NilObjectException
		    Assert.Pass("caught as itself")
		  End Try
		End Sub
	#tag EndMethod
End Class
#tag EndClass
