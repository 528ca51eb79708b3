#tag Class
Protected Class Shape
	#tag Method, Flags = &h0
		Function Area() As Double
		  Return 0
		End Function
	#tag EndMethod


End Class
#tag EndClass
