#tag Class
Protected Class Base
	#tag Hook, Flags = &h0
		Event Approve(name As String) As Boolean
	#tag EndHook


End Class
#tag EndClass
