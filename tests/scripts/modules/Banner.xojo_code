#tag Class
Protected Class Banner
	#tag Method, Flags = &h0
		Function Render(title As String) As String
		  Return Shout(title) + " " + TextTools.Whisper("Done") + " " + Str(TextTools.kVersion)
		End Function
	#tag EndMethod


End Class
#tag EndClass
