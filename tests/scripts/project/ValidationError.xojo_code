#tag Class
Protected Class ValidationError
Inherits InvalidArgumentException
	#tag Method, Flags = &h0
		Sub Constructor(field As String)
		  Super.Constructor(field + " is not valid", 22)
		  mField = field
		End Sub
	#tag EndMethod


	#tag ComputedProperty, Flags = &h0
		#tag Getter
			Get
			  Return mField
			End Get
		#tag EndGetter
		Field As String
	#tag EndComputedProperty

	#tag Property, Flags = &h21
		Private mField As String
	#tag EndProperty


End Class
#tag EndClass
