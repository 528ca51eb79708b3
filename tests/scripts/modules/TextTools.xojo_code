#tag Module
Protected Module TextTools
	#tag Method, Flags = &h0
		Function Shout(s As String) As String
		  Calls = Calls + 1
		  Return Decorate(s.Uppercase) + kBang
		End Function
	#tag EndMethod

	#tag Method, Flags = &h21
		Private Function Decorate(s As String) As String
		  Return Prefix + s
		End Function
	#tag EndMethod

	#tag Method, Flags = &h1
		Protected Function Whisper(s As String) As String
		  Return s.Lowercase
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0, CompatibilityFlags = (TargetIOS)
		Function OnlyOnAPhone() As String
		  Return "left out"
		End Function
	#tag EndMethod


	#tag Note, Name = About
		Text helpers, global and qualified.
	#tag EndNote


	#tag ComputedProperty, Flags = &h0
		#tag Getter
			Get
			  Return Calls * 10
			End Get
		#tag EndGetter
		Score As Integer
	#tag EndComputedProperty

	#tag Property, Flags = &h0
		Calls As Integer
	#tag EndProperty

	#tag Property, Flags = &h1
		Protected Prefix As String = ">"
	#tag EndProperty


	#tag Constant, Name = kBang, Type = String, Dynamic = False, Default = \"!", Scope = Public
	#tag EndConstant

	#tag Constant, Name = kVersion, Type = Double, Dynamic = False, Default = \"2.5", Scope = Protected
	#tag EndConstant


	#tag Enum, Name = Mood, Type = Integer, Flags = &h0
		Calm
		  Loud
		Silent
	#tag EndEnum


End Module
#tag EndModule
