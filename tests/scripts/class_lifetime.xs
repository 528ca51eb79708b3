' An object lives while something holds it: its Destructor runs when the last
' reference goes, whether a variable is given another value, a method's local
' goes out of use, or the object leaves an array.
Class Resource
  Name As String
  Sub Constructor(name As String)
    Me.Name = name
    Print "open " + name
  End Sub
  Sub Destructor()
    Print "close " + Name
  End Sub
End Class

Sub UseOne()
  Var local As New Resource("local")
  Print "using " + local.Name
End Sub

Var r As New Resource("first")
Var again As Resource = r
r = New Resource("second")
Print "first still held"
again = Nil
UseOne
Var list() As Resource
list.Add(New Resource("listed"))
list.RemoveAt(0)
Print "end of the script"
