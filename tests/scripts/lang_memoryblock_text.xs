' A String stored in a MemoryBlock makes a block of its bytes; StringValue
' reads bytes back as text; = and <> on two MemoryBlocks compare their
' bytes, letter case included (two Nils are equal), Is their references.
Var m1 As Global.MemoryBlock = "Hello"
Var m2 As MemoryBlock = "Hello"
Var m3 As MemoryBlock = "hello"
Print m1.Size, m1.StringValue(0, 5), m1.StringValue(1, 3), m1
Print m1 = m2, m1 = m3, m1 <> m3, m1 Is m2
Var empty As MemoryBlock = ""
Print empty.Size
Try
  Print m1.StringValue(3, 5)
Catch e As OutOfBoundsException
  Print "caught:", e.Message
End Try
m1 = Nil
m2 = Nil
Print m1 = m2, m3 = m1
