' Values and operators of the script language, without plug-in classes.
' Print joins its arguments with a tab; doubles print as Str gives them,
' with 7 significant digits.

// Integers and doubles
Print(7 + 2, 7 - 2, 7 * 2, 7 / 2, 7 \ 2, 7 Mod 2, 2 ^ 10)
Print(-7 \ 2, -7 Mod 2, 7.5 \ 2, 7.5 Mod 2, 1 / 3, 2 / 3)
Print(0.1 + 0.2, 1e300 * 1e10, -1e300 * 1e10, 0.0 / 0.0, -0.0, 1 / 0)
Print(&hFF, &b1010, &o17, 9223372036854775807 + 1, 1.5e3, .25)
Print(2 + 3 * 4 ^ 2, (2 + 3) * 4, -2 ^ 2, 2 ^ -1, 10 - 4 - 3)

// Booleans: And and Or look at the right side only when they must
Print(True And False, True Or False, Not True, True Xor True, Not 1 = 2)
Print(12 And 10, 12 Or 3, 12 Xor 10, Not 0)

// Comparisons; text compares without regard to letter case
Print(1 < 2, 2 <= 2, 3 > 4, 1 = 1.0, 1 <> 1, 0.1 + 0.2 = 0.3)
Print("abc" = "ABC", "abc" < "abd", "b" > "A", "x" <> "X")
Print(0.0 / 0.0 = 0.0 / 0.0, 0.0 / 0.0 <> 0.0 / 0.0, -0.0 = 0.0)

// Strings
Var greeting As String = "Hello, " + "World"
Print(greeting, "", "say ""hi""")
Print("[" + Str(42) + "] [" + Str(1.5) + "] [" + Str(True) + "] [" + Str(1 / 3) + "]")

// Numbers convert where they are stored: a Double stored in an Integer
// loses its fraction
Var i As Integer = 3.99
Var j As Integer = -3.99
Var d As Double = 7
Print(i, j, d, d / 2)
Print(Abs(-2), Sqrt(2), Floor(-1.5), Ceiling(-1.5), Round(2.5), Sin(0), Cos(0))

// Print without parentheses, and a statement that goes on on the next line
Print "one", _
  "two", 3
Print
Print("done")
