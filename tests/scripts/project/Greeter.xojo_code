#tag Class
Protected Class Greeter
Inherits Base
	#tag Event
		Function Approve(name As String) As Boolean
		  Return name.Length > 2
		End Function
	#tag EndEvent


	#tag Method, Flags = &h0
		Sub Constructor(greeting As String)
		  mGreeting = greeting
		  Made = Made + 1
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Greet(name As String) As String
		  If Not RaiseEvent Approve(name) Then Return kRefusal
		  Return mGreeting + ", " + name + Punctuation
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0, CompatibilityFlags = (TargetIOS)
		Function OnlyOnAPhone() As String
		  Return "left out"
		End Function
	#tag EndMethod


	#tag Note, Name = About
		A greeter. Notes are for the IDE: Return "this is text".
	#tag EndNote


	#tag ComputedProperty, Flags = &h0
		#tag Getter
			Get
			  Return mGreeting.Uppercase
			End Get
		#tag EndGetter
		#tag Setter
			Set
			  mGreeting = value.Lowercase
			End Set
		#tag EndSetter
		Loud As String
	#tag EndComputedProperty

	#tag Property, Flags = &h21
		Private mGreeting As String
	#tag EndProperty

	#tag Property, Flags = &h0
		Shared Made As Integer
	#tag EndProperty

	#tag Property, Flags = &h0
		Punctuation As String = "!"
	#tag EndProperty


	#tag Constant, Name = kRefusal, Type = String, Dynamic = False, Default = \"no\x2C thank you", Scope = Public
	#tag EndConstant


	#tag ViewBehavior
		#tag ViewProperty
			Name="Name"
			Visible=true
			Group="ID"
			InitialValue=""
			Type="String"
			EditorType=""
		#tag EndViewProperty
	#tag EndViewBehavior
End Class
#tag EndClass
