' MemoryBlock: made by the script or by Binary, read, written, passed where
' a Ptr is declared.
Var block As New MemoryBlock(16)
Print(block, block.Size)
block.DoubleValue(0) = 3
block.DoubleValue(8) = -0.5
Print(block)
Var p As New CGPointVOK(block)
Print("a point from the block", p.X, p.Y)
block.Byte(15) = 64
Print(block.Byte(14), block.Byte(15), block.DoubleValue(8))

Var r As MemoryBlock = CGMakeRectVOK(1, 2, 3, 4).Binary
Print("Binary of a rectangle", r.Size, r.DoubleValue(16), r.DoubleValue(24))
Var address As Ptr = r
Var fromPtr As New CGRectVOK(address)
Print("through a Ptr variable", fromPtr.Width, fromPtr.Height, address = Nil)
Var none As Ptr
Print(none = Nil, New MemoryBlock(0))
