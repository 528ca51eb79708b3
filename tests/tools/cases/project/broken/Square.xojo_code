#tag Class
Protected Class Square
Inherits Shape
	#tag Method, Flags = &h0
		Function Area() As Double
		  Return Side * Side)
		End Function
	#tag EndMethod


	#tag Property, Flags = &h0
		Side As Double
	#tag EndProperty


End Class
#tag EndClass
