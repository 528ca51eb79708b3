' RegEx with PCRE's syntax and Xojo's defaults: letter case ignored, greedy,
' ^ and $ at every line; a match's subexpressions and their byte positions.
Var re As New RegEx
re.SearchPattern = "software"
Var match As RegExMatch = re.Search("Software development")
Print match.SubExpressionCount, match.SubExpressionString(0), match.SubExpressionStartB(0)

' Subexpressions, positions in bytes (é is two), and Search() going on.
re.SearchPattern = "(\w+)=(\d+)"
match = re.Search("é: ab=12, c=3")
Print match.SubExpressionCount, match.SubExpressionString(1), match.SubExpressionString(2), match.SubExpressionStartB(2)
match = re.Search
Print match.SubExpressionString(0), match.SubExpressionStartB(0), re.SearchStartPosition
Print re.Search Is Nil
Print re.Search("a=1 b=2", 3).SubExpressionString(1)

' A subexpression that took no part: empty, at -1; past the last one, an exception.
re.SearchPattern = "(x)?(y)"
match = re.Search("y")
Print match.SubExpressionCount, "[" + match.SubExpressionString(1) + "]", match.SubExpressionStartB(1)
Try
  Print match.SubExpressionString(3)
Catch e As OutOfBoundsException
  Print "OutOfBoundsException"
End Try

' Empty matches: a loop of Search() ends; MatchEmpty False skips them.
re.SearchPattern = "a*"
Var found() As String
match = re.Search("baab")
While match <> Nil
  found.Add("[" + match.SubExpressionString(0) + "]")
  match = re.Search
Wend
Print Join(found, "")
re.Options.MatchEmpty = False
Print re.Search("baab").SubExpressionString(0)

' The options.
re = New RegEx
re.SearchPattern = "<.+>"
Print re.Search("<a><b>").SubExpressionString(0)
re.Options.Greedy = False
Print re.Search("<a><b>").SubExpressionString(0)
re.SearchPattern = "^two$"
Print re.Search("one" + EndOfLine.UNIX + "two") <> Nil
re.Options.TreatTargetAsOneLine = True
Print re.Search("one" + EndOfLine.UNIX + "two") Is Nil
re.SearchPattern = "a.b"
Print re.Search("a" + EndOfLine.UNIX + "b") Is Nil
re.Options.DotMatchAll = True
Print re.Search("a" + EndOfLine.UNIX + "b") <> Nil
re.SearchPattern = "ABC"
re.Options.CaseSensitive = True
Print re.Search("abc") Is Nil, re.Search("xABC").SubExpressionStartB(0)

' Replace: the first match, or every one; \n and $n name subexpressions.
re = New RegEx
re.SearchPattern = "(\w+) (\w+)"
re.ReplacementPattern = "\2 \1"
Print re.Replace("Hello World")
re.SearchPattern = "a"
re.ReplacementPattern = "b"
Print re.Replace("aaa")
re.Options.ReplaceAllMatches = True
Print re.Replace("aaa"), re.Replace("aaa", 1)
re.SearchPattern = "(\d)"
re.ReplacementPattern = "<$1>\\$$"
Print re.Replace("a1b2")
re.SearchPattern = "x*"
re.ReplacementPattern = "-"
Print re.Replace("abc")

' A bad pattern, and the empty one, raise RegExException.
re.SearchPattern = "(unclosed"
Try
  Call re.Search("x")
Catch e As RegExException
  Print "RegExException:", e.Message
End Try
re.SearchPattern = ""
Try
  Call re.Search("x")
Catch e As RegExException
  Print "RegExException:", e.Message
End Try
Try
  Call re.Replace("x")
Catch e As RuntimeException
  Print "a RuntimeException too:", e IsA RegExException
End Try

' Text that is not UTF-8 is searched: its bad bytes match nothing.
re.SearchPattern = "b+"
Print re.Search("a" + String.ChrByte(255) + "bb").SubExpressionStartB(0)

' RegExMatch.Replace: the replacement pattern with the match put in, not the target.
re = New RegEx
re.SearchPattern = "(\w+)@(\w+)\.com"
match = re.Search("mail: alice@example.com, bob")
Print match.Replace("\2: \1 [$0] \\ $$ [\3]")
' Positions in characters beside those in bytes.
re.SearchPattern = "(b+)c"
match = re.Search("éàbbc")
Print match.SubExpressionStartB(1), match.SubExpressionStartCharacter(1), match.SubExpressionStartCharacter(0)

' StringBeginIsLineBegin and StringEndIsLineEnd False: ^ and $ do not match
' at the target's own start and end (the target as one line here).
re = New RegEx
re.Options.TreatTargetAsOneLine = True
Var anchored() As String = Array("^a", "b$", "^ab$", "a")
For Each pattern As String In anchored
  re.SearchPattern = pattern
  Var both As Boolean = re.Search("ab") <> Nil
  re.Options.StringBeginIsLineBegin = False
  Var noBegin As Boolean = re.Search("ab") <> Nil
  re.Options.StringBeginIsLineBegin = True
  re.Options.StringEndIsLineEnd = False
  Var noEnd As Boolean = re.Search("ab") <> Nil
  re.Options.StringEndIsLineEnd = True
  Print pattern, both, noBegin, noEnd
Next

' A target in another encoding is searched as its text; positions are its UTF-8 bytes.
re = New RegEx
re.SearchPattern = "\d+"
Var wide As String = "Grüße 42".ConvertEncoding(Encodings.UTF16)
match = re.Search(wide)
Print match.SubExpressionString(0), match.SubExpressionStartB(0), match.SubExpressionStartCharacter(0)
re.ReplacementPattern = "#"
Print re.Replace(wide), re.Replace(wide).Encoding.InternetName
