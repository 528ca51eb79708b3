' args: @SAMPLE@
' Each single-byte encoding's own table agrees with the host's converter
' byte for byte, and text in UTF-16 and UTF-32 reaches a plug-in with its
' encoding: the sample plug-in has the host convert what it is given to
' UTF-8.
#If TargetWindows
  ' The Windows code page 10000 maps Mac Roman's 0xBD to the ohm sign and
  ' leaves 0xF0 out (docs/platforms.md): there the host is not the judge.
  Const kHostMacRoman = "BD F0"
#Else
  Const kHostMacRoman = ""
#EndIf
Var tables() As TextEncoding = Array(Encodings.ISOLatin1, Encodings.WindowsANSI, Encodings.MacRoman)
For Each e As TextEncoding In tables
  Var differ() As String
  For b As Integer = 1 To 255
    Var one As String = String.ChrByte(b).DefineEncoding(e)
    If EncodeHex(SampleToUtf8(one)) <> EncodeHex(one.ConvertEncoding(Encodings.UTF8)) Then
      If e.Code <> Encodings.MacRoman.Code Or kHostMacRoman.IndexOf(Hex(b)) < 0 Then differ.Add(Hex(b))
    End If
  Next
  Print e.InternetName, "differs at [" + Join(differ, " ") + "]"
Next

' And back: each byte's character converted into the encoding is the byte.
For Each e As TextEncoding In tables
  Var differ() As String
  For b As Integer = 1 To 255
    Var one As String = String.ChrByte(b).DefineEncoding(e)
    If one.ConvertEncoding(Encodings.UTF16).ConvertEncoding(e) <> one Or EncodeHex(one.ConvertEncoding(Encodings.UTF8).ConvertEncoding(e)) <> EncodeHex(String.ChrByte(b)) Then differ.Add(Hex(b))
  Next
  Print e.InternetName, "round trip differs at [" + Join(differ, " ") + "]"
Next

Var text As String = "Grüße € 😀"
Print EncodeHex(SampleToUtf8(text.ConvertEncoding(Encodings.UTF16))) = EncodeHex(text)
Print EncodeHex(SampleToUtf8(text.ConvertEncoding(Encodings.UTF32))) = EncodeHex(text)
Print EncodeHex(SampleToUtf8(text.ConvertEncoding(Encodings.ASCII))), SampleToUtf8(text.ConvertEncoding(Encodings.WindowsANSI))
