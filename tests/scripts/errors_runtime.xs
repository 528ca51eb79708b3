' exit: 1
' A fault Xojo code could not catch either ends the run at its line.
Var block As New MemoryBlock(8)
Print(block.DoubleValue(0))
Print(block.DoubleValue(4))
