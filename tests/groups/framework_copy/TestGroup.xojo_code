#tag Class
Protected Class TestGroup
	#tag Method, Flags = &h0
		Sub Unusable()
		  This stands for a project's own copy of the framework, which the built-in one replaces
		End Sub
	#tag EndMethod
End Class
#tag EndClass
