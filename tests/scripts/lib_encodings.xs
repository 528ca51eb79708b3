' Text encodings: Xojo's codes and Internet names, the encoding a String
' carries, conversions between any two (a character the target lacks
' becomes "?"), and characters counted in the text's own encoding.
Var all() As TextEncoding = Array(Encodings.UTF8, Encodings.UTF16, Encodings.UTF16LE, Encodings.UTF16BE, _
  Encodings.UTF32, Encodings.UTF32LE, Encodings.UTF32BE, Encodings.ASCII, Encodings.ISOLatin1, _
  Encodings.WindowsANSI, Encodings.MacRoman)
For Each e As TextEncoding In all
  Print e.InternetName, e.Code, "&h" + Hex(e.Code), Encodings.GetFromCode(e.Code).Equals(e)
Next
Print Encodings.GetFromCode(12345) Is Nil, Encodings.GetInternetTextEncoding("utf-16be").Code
Print Encodings.GetInternetTextEncoding("no such name") Is Nil

' Chr: a code point as text in the encoding.
Print EncodeHex(Encodings.UTF16BE.Chr(&h1F600), True), EncodeHex(Encodings.MacRoman.Chr(&h20AC)), Encodings.ASCII.Chr(233), _
  Encodings.ISOLatin1.Chr(233).Encoding.InternetName, Encodings.UTF8.Chr(233)
Try
  Call Encodings.UTF8.Chr(&hD800)
Catch e As InvalidArgumentException
  Print "InvalidArgumentException"
End Try

' A literal is UTF-8; DefineEncoding(Nil) leaves none.
Var text As String = "Grüße € 😀"
Print text.Encoding.InternetName, text.Encoding.Equals(Encodings.UTF8), text.DefineEncoding(Nil).Encoding Is Nil

' The same text in each encoding: its characters, its bytes, and back.
For Each e As TextEncoding In all
  Var t As String = text.ConvertEncoding(e)
  Print e.InternetName, t.Length, t.Bytes, t.Encoding.Equals(e), t.ConvertEncoding(Encodings.UTF8), t = text
Next
Print EncodeHex(text.ConvertEncoding(Encodings.UTF16BE), True)
Print EncodeHex(text.ConvertEncoding(Encodings.UTF16LE).Right(1), True), EncodeHex(text.ConvertEncoding(Encodings.UTF32BE).Right(1), True)
Print EncodeHex(text.ConvertEncoding(Encodings.WindowsANSI), True)
Print EncodeHex(text.ConvertEncoding(Encodings.MacRoman), True)

' Positions count characters of the text's encoding; a slice keeps it.
Var wide As String = text.ConvertEncoding(Encodings.UTF16)
Print Len(wide), wide.Mid(3, 2), wide.Middle(8, 1), wide.Left(2), wide.Right(1), InStr(wide, "€"), wide.IndexOf("😀")
Print wide.Mid(3, 2).Encoding.InternetName, wide.Mid(3, 2).Bytes, Asc(wide.Middle(8, 1))
Var four As String = text.ConvertEncoding(Encodings.UTF32BE)
Print four.Length, four.Mid(7, 1), four.Mid(7, 1).Bytes

' Comparisons read both sides as text: letter case ignored, encodings too.
Print wide = text, wide = "GRÜßE € 😀", wide < "Z", wide.Compare(text, ComparisonOptions.CaseSensitive)
Print wide.Replace("€", "$"), wide.Trim.Length, wide.BeginsWith("grü"), wide.Split(" ").Count

' A Dictionary finds a key by its text, as = compares it.
Var d As New Dictionary
d.Value(text) = 1
d.Value("plain".ConvertEncoding(Encodings.UTF32)) = 2
Print d.HasKey(wide), d.Value("PLAIN"), d.KeyCount

' Joined: one encoding stays; two make UTF-8.
Var twice As String = wide + wide
Var mixed As String = wide + "!"
Print twice.Encoding.InternetName, twice.Length, mixed.Encoding.InternetName, mixed
Var grown As String = wide
grown = grown + wide
grown = grown + "?"
Print grown, grown.Encoding.InternetName, grown.Length

' Bytes given an encoding read as its characters.
Print String.ChrByte(&hE9).DefineEncoding(Encodings.ISOLatin1), String.ChrByte(&h8E).DefineEncoding(Encodings.MacRoman), _
  String.ChrByte(&h80).DefineEncoding(Encodings.WindowsANSI), String.ChrByte(&hF0).DefineEncoding(Encodings.MacRoman).ConvertEncoding(Encodings.UTF16).Length
' A unit cut short, or a lone surrogate, is one character that converts to U+FFFD.
Var cut As String = String.ChrByte(65).DefineEncoding(Encodings.UTF16)
Print cut.Length, EncodeHex(cut.ConvertEncoding(Encodings.UTF8))
Var lone As String = (String.ChrByte(0) + String.ChrByte(&hD8) + String.ChrByte(65) + String.ChrByte(0)).DefineEncoding(Encodings.UTF16LE)
Print lone.Length, EncodeHex(lone.ConvertEncoding(Encodings.UTF8), True)

' Text without an encoding keeps its bytes when converted.
Var bytes As String = "é".DefineEncoding(Nil)
Print bytes.ConvertEncoding(Encodings.ISOLatin1).Bytes, bytes.ConvertEncoding(Encodings.ISOLatin1).Encoding.InternetName
