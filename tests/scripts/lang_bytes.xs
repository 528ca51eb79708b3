' Numbers as digits, text as bytes, and line ends. The expected values are
' the examples of Xojo's pages for Hex, Oct, Bin, LenB, EncodeHex and
' DecodeHex; EndOfLine is the platform's own.
Print Hex(5), Hex(75), Hex(256), Hex(&hFFFF)
Print Oct(8), Oct(64), Bin(5), Bin(255)
// A negative Integer shows its 64 bits.
Print Hex(-1), Bin(-2).Length

// LenB and Bytes count bytes, Len and Length characters.
Var word As String = "Café"
Print Len(word), LenB(word), word.Length, word.Bytes

Print EncodeHex("Hello"), EncodeHex("Hello", True)
Print DecodeHex("48656C6C6F"), DecodeHex("48 65 6c 6c 6f")
Try
  Print DecodeHex("ABC")
Catch e As InvalidArgumentException
  Print "refused:", e.Message
End Try

// EndOfLine is the platform's; its members are the same everywhere.
Print Len(EndOfLine.Windows), Asc(EndOfLine.UNIX), Asc(EndOfLine.macOS)
#If TargetWindows
Print EndOfLine = EndOfLine.Windows
#ElseIf TargetMacOS
Print EndOfLine = EndOfLine.macOS
#Else
Print EndOfLine = EndOfLine.UNIX
#EndIf
Print EndOfLine.Native = EndOfLine
Print CountFields("one" + EndOfLine + "two" + EndOfLine + "three", EndOfLine)

// System.Ticks counts 60ths of a second, System.Microseconds microseconds,
// both from the start and never backwards.
Var ticks As Integer = System.Ticks
Var micro As Double = System.Microseconds
Print ticks >= 0, micro > 0, System.Microseconds >= micro, System.Ticks >= ticks
