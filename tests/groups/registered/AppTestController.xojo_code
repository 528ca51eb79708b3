#tag Class
Protected Class AppTestController
Inherits TestController
	#tag Event
		Sub InitializeTestGroups()
		  Var named As New ChildTests(Self, "  Named by the controller  ")
		  Var base As New BaseTests(Self)
		  Var left As New BaseTests(Self, "Left out")
		  left.IncludeGroup = False
		End Sub
	#tag EndEvent
End Class
#tag EndClass
