' The string functions of both generations. The older functions count
' from 1 (Mid, InStr), the newer methods from 0 (Middle, IndexOf); lengths
' and positions count characters, not bytes.

Var s As String = "Hello, World"
Print(Len(s), s.Length, Len(""), Len("héllo"), "héllo".Length)
Print(Left(s, 5), Right(s, 5), s.Left(2), s.Right(3), Left(s, 99), Right(s, 0))
Print("[" + Left(s, -1) + "]", "[" + Right(s, -1) + "]", "[" + s.Left(-1) + "]", "[" + Mid(s, 2, -1) + "]")
Print(Mid(s, 1, 5), Mid(s, 8), Mid(s, 8, 99), s.Middle(0, 5), s.Middle(7), Mid("héllo", 2, 3))
Print(InStr(s, "o"), InStr(5, s, "o"), InStr(9, s, "o"), InStr(s, "WORLD"), InStr(s, "xyz"), InStr("héllo", "l"))
// An empty text is found where the search starts, a start below 1 counting as 1
Print(InStr(0, s, ""), InStr(s, ""), InStr(0, s, "o"), InStr(13, s, ""), s.IndexOf(""), s.IndexOf(3, ""))
Print(s.IndexOf("o"), s.IndexOf(5, "o"), s.IndexOf("xyz"), s.IndexOf("world"), "héllo".IndexOf("l"))
Print(Uppercase(s), Lowercase(s), Titlecase("the quick BROWN fox"), s.Uppercase, s.Lowercase)
Print("[" + Trim("  a b  ") + "]", "[" + LTrim("  a  ") + "]", "[" + RTrim("  a  ") + "]")
Print("[" + "  x  ".Trim + "]", "[" + "  x  ".TrimLeft + "]", "[" + "  x  ".TrimRight + "]")
// Tabs are trimmed as spaces are; the ones inside stay
Var tabbed As String = Chr(9) + " a" + Chr(9) + "b " + Chr(9)
Print("[" + Trim(tabbed) + "]", "[" + LTrim(tabbed) + "]", "[" + RTrim(tabbed) + "]", "[" + tabbed.Trim + "]")
Print(Replace("a-b-a", "A", "x"), ReplaceAll("a-b-a", "a", "x"), s.Replace("world", "there"), "aaa".ReplaceAll("a", "bb"))
Print(NthField("a,b,c", ",", 2), NthField("a,b,c", ",", 9), CountFields("a,b,c", ","), CountFields("", ","))
// Fields count from 1: field 0 and below are empty
Print("[" + NthField("a,b,c", ",", 0) + "]", "[" + NthField("a,b,c", ",", -1) + "]", "[" + "a;b".NthField(";", 0) + "]")
Print("a;b;c".NthField(";", 3), "a;b;c".CountFields(";"), "a;b;c".LastField(";"))
Print(Chr(65), Chr(233), Asc("A"), Asc("é"), "Z".Asc, String.ChrByte(66))
Print(StrComp("abc", "ABC", 0), StrComp("abc", "ABC", 1), StrComp("a", "b", 0), "abc".Compare("ABC"), "abc".Compare("ABD"))
Print(s.BeginsWith("hello"), s.EndsWith("WORLD"), s.Contains("lo, w"), "".IsEmpty, s.IsEmpty)
Print("abc" = "ABC", "abc" < "abd", "" = "")
Print("12".ToInteger + 1, "2.5".ToDouble * 2, Val("7") + 1)

// Compare's option: ComparisonOptions.CaseSensitive compares letter case too.
Print("Hello".Compare("hello"), "Hello".Compare("hello", ComparisonOptions.CaseSensitive), "a".Compare("B", ComparisonOptions.CaseInsensitive))
