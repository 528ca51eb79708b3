' Numbers as Xojo gives them. Str and Print show a Double with 7
' significant digits; Double.ToString gives every digit, for exact checks.

// Str of a Double: 7 significant digits, no trailing zeros
Print(Str(0.1 + 0.2), Str(1 / 3), Str(2 / 3), Str(100000.0), Str(1000000.0), Str(1e20))
Print(Str(-123.44), Str(123.0045), Str(3.14159265), Str(0.0001), Str(0.000123456789), Str(0.00001))
Print(Str(0.000001), Str(-2.220446049250313e-16), Str(12345678.9), Str(1e300 * 1e10), Str(-0.0), Str(Sqrt(-1)))
Print(CStr(3.14159265), Str(95.65, "##.##"), Str(42), Str(True))
// Double.ToString: the shortest text that reads back as the same Double
Var third As Double = 1 / 3
Print((0.1 + 0.2).ToString, third.ToString, (1e20).ToString, (42).ToString, True.ToString)

// Mod and \ make Integers of Double operands first
Print(9.3 Mod 2.75, 5 Mod 1.99999, 4.5 Mod 1, -10 Mod 3, -10 Mod -3, 50.56 \ 30.34, 7.9 \ 2)
// By -1: the smallest Integer \ -1 wraps to itself, where the CPU would trap
Var smallest As Integer = -9223372036854775807 - 1
Print(smallest \ -1, smallest Mod -1, 7 \ -1, 7 Mod -1, -7 \ -1, -7 Mod -1, smallest \ 1, smallest Mod 1)

// Precedence and grouping: ^ groups to the right, unary - binds looser than ^,
// Not binds tighter than the comparisons and the arithmetic
Print(2 ^ 3 ^ 2, -2 ^ 2, 2 ^ -1, 2 * 3 ^ 2, (2 ^ 3) ^ 2)
Print(Not 1 = 2, Not 255, 5 Xor 3, Not 0 * 2, Not True = False)
Print(1 + 2 * 3 - 4 / 2, 10 - 4 - 3, 2 * 3 Mod 4, 7 \ 2 * 2, 1 < 2 = True)
Print(True Or False And False, False And True Or True, True Xor True Or True)

// A For loop that reaches the largest Integer ends there
Var count As Integer
For i As Integer = 9223372036854775805 To 9223372036854775807
  count = count + 1
Next
For i As Integer = -9223372036854775807 DownTo -9223372036854775807 - 1
  count = count + 1
Next
Print("steps", count)

// Sized integers keep their width; Single keeps a float's precision
Var i8 As Int8 = 127
i8 = i8 + 1
Var u8 As UInt8 = 255
u8 = u8 + 1
Var b As Byte = -1
Var i16 As Int16 = 40000
Var u32 As UInt32 = -1
Var i32 As Int32 = 2147483647
i32 = i32 + 1
Var u64 As UInt64 = -1
Print(i8, u8, b, i16, u32, i32, u64)
Var s As Single = 0.1
Var d As Double = s
Print(s = 0.1, d.ToString, CType(3.99, Integer), CType(300, UInt8), CType(1, Double) / 4)
// A Single rounds to the nearest float: 2^24 + 1 is 2^24, past the float range is INF
Var odd As Single = 16777217
Var wide As Single = 1e39
Var tenth As Single = 0.1
Print(CType(odd, Double).ToString, wide, CType(tenth, Double).ToString, CType(3.4028235e38, Single))
// A Double becomes an Integer within -2^63 (kept) and 2^63 (refused: cases/convert_two_to_63)
Var below As Integer = 9223372036854774784.0
Var bottom As Integer = -9223372036854775808.0
Print(below, bottom, CType(-0.9, Integer), CType(9223372036854774784.0, Int64))

// Conversions where numbers are stored, and Val
Var truncated As Integer = 5.1 * 100
Var negative As Integer = -3.99
Print(truncated, negative, Val("10,000.95"), Val("1AA2"), Val("3,14"), Val("&hFF"), Val("  -1.5e2x"), Val("abc"))
// Val skips leading blanks, tabs among them, but not a line end
Print(Val(Chr(9) + "12"), Val(" " + Chr(9) + "-3.5"), Val(Chr(10) + "7"), Val("+4"))
Print("42".ToInteger, "2.5".ToDouble, "12abc".Val)

// Format's common masks
Print(Format(1234.5, "#,##0.00"), Format(0.256, "0.0%"), Format(5, "#.##"), Format(3.14159, "0.000"))
Print(Format(-5, "#"), Format(-5, "-#"), Format(5, "+#"), Format(-5, "+#"), Format(7, "000"))
Print(Format(-12.5, "#.0;(#.0)"), Format(0, "#;-#;zero"), Format(1234567, "#,###"), Format(42, "\$#"))

// Math
Print(Round(1.499), Round(1.5), Floor(1.234), Ceiling(1.234), Abs(-3), Log(Exp(2)), Pow(2, 10))
Print(Min(3, 2), Max(3, 2), Min(1.5, 2), Atan2(1, 1) * 4, Log(0))
