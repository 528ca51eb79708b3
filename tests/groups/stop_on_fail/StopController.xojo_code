#tag Class
Protected Class StopController
Inherits TestController
	#tag Event
		Sub InitializeTestGroups()
		  Var stopping As New StopTests(Self, "Stopping")
		  Var set As New GoOnTests(Self, "Set by the controller")
		  set.StopTestOnFail = True
		  Var going As New GoOnTests(Self, "Going on")
		End Sub
	#tag EndEvent
End Class
#tag EndClass
