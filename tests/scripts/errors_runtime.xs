' exit: 1
' An exception nobody catches ends the run at its line: an offset outside
' a MemoryBlock raises OutOfBoundsException.
Var block As New MemoryBlock(8)
Print(block.DoubleValue(0))
Print(block.DoubleValue(4))
