' Objects that hold each other in a cycle are never freed while the run goes
' on, as in Xojo, and their Destructors do not run; the run lets go of them
' at its end. An exception a Destructor raises goes no further. A long
' chain of objects goes one by one when its head does.
Class Node
  NextNode As Node
  Value As Integer
End Class

Class Noisy
  Sub Destructor()
    Print "a Destructor that raises"
    Raise New RuntimeException("not seen")
  End Sub
End Class

Var head As Node
For i As Integer = 1 To 100000
  Var n As New Node
  n.Value = i
  n.NextNode = head
  head = n
Next
Print head.Value, head.NextNode.Value
head = Nil
Print "the chain is gone"

Var ring As New Node
ring.NextNode = New Node
ring.NextNode.NextNode = ring
ring = Nil
Print "the ring is held by itself"

Var noisy As New Noisy
noisy = Nil
Print "after the Destructor"
