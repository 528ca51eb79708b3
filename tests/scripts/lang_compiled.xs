' The same work at the top level (global variables) and inside methods
' (local ones), so that each operand is met as a constant, a local, a
' global and a worked-out value; with the errors, jumps and aliases that
' must come out of a loop or a call the same way as they go in.
Var g As Integer = 7
Var gd As Double = 2.5

Function Ops(a As Integer, b As Integer) As String
  Var s As String
  s = Str(a + b) + " " + Str(a - b) + " " + Str(a * b) + " " + Str(a Mod b) + " " + Str(a \ b)
  s = s + " " + Str(a + 3) + " " + Str(3 - a) + " " + Str(a * 2 + b) + " " + Str(-a)
  s = s + " " + Str(a < b) + Str(a <= b) + Str(a > b) + Str(a >= b) + Str(a = b) + Str(a <> b)
  s = s + " " + Str(a < 5) + Str(a = 7) + Str(a <> 7)
  Return s
End Function

Function Mixed(x As Double, n As Integer) As Double
  Return x * n + x / 2 - n
End Function

Function Fact(n As Integer) As Integer
  If n <= 1 Then Return 1
  Return n * Fact(n - 1)
End Function

Function Deep(n As Integer) As Integer
  Return Deep(n + 1) + 1
End Function

Sub Twice(ByRef n As Integer, ByRef d As Double)
  For i As Integer = 1 To 2
    n = n + n
    d = d * 2
  Next
End Sub

Function Counted() As Integer
  Static calls As Integer
  calls = calls + 1
  Return calls
End Function

Function Wrapping(x As Int8) As Int8
  Var y As Int8 = x
  For i As Integer = 1 To 3
    y = y + 50
  Next
  Return y
End Function

Function FirstOver(limit As Integer) As Integer
  For i As Integer = 1 To 100
    For j As Integer = 1 To 100
      If i * j > limit Then Return i * 1000 + j
    Next
  Next
  Return -1
End Function

Function Kinds(n As Integer) As String
  Var s As String
  For i As Integer = 0 To n
    Select Case i Mod 5
    Case 0
      s = s + "z"
    Case 1, 2
      s = s + "s"
    Case 3 To 3
      s = s + "r"
    Case Is > 3
      s = s + "b"
    End Select
  Next
  Return s
End Function

Function Divide(a As Integer, b As Integer) As String
  Try
    For i As Integer = 1 To 1
      Return Str(a Mod b)
    Next
  Catch e As RuntimeException
    Return "caught"
  End Try
End Function

Function Element(values() As Double, i As Integer) As String
  Try
    Var sum As Double
    For k As Integer = 0 To i
      sum = sum + values(k)
    Next
    Return Str(sum)
  Catch e As OutOfBoundsException
    Return e.Message
  End Try
End Function

Class Noisy
  Sub Destructor()
    Print("a Noisy goes")
  End Sub
End Class

Function Kept(n As Integer) As Integer
  Var local As New Noisy
  Return n * 2
End Function

Function KeptText() As String
  Var local As New Noisy
  Return "kept"
End Function

Class Shape
  Size As Integer
  Function Area() As Integer
    Return Size
  End Function
  Function Twice() As Integer
    Return Area * 2
  End Function
  Function Half() As Double
    Return Size / 2
  End Function
End Class

Class Square Inherits Shape
  Function Area() As Integer
    Return Size * Size
  End Function
End Class

Var held As Dropper

Class Dropper
  Function Drop() As Integer
    ' Lets go of the variable the caller reached this object through.
    held = Nil
    Return 5
  End Function
  Sub Destructor()
    Print("a Dropper goes")
  End Sub
End Class

Function Areas(shapes() As Shape) As Integer
  Var total As Integer
  For i As Integer = 0 To shapes.LastIndex
    Var s As Shape = shapes(i)
    s.Size = i + 2
    total = total * 100 + s.Area + s.Twice
  Next
  Return total
End Function

' Operators on every shape of operand, inside a method and at the top level.
Var pairs() As Integer = Array(7, 3, -7, 3, 3, 7, 7, -1, 9223372036854775807, 1)
For p As Integer = 0 To pairs.LastIndex Step 2
  Var a As Integer = pairs(p)
  Var b As Integer = pairs(p + 1)
  Print(Ops(a, b))
  Print(a + b, a - b, a * b, a Mod b, a \ b, a + 3, g - a, a * g, -a, a < b, a <= g, g > b, a = g)
Next

' Doubles mixed with Integers, NaN in comparisons, Single kept a float.
Var nan As Double = Sqrt(-1)
Print(Mixed(1.5, 4), Mixed(gd, 3), gd * 2 + g, g / 2, -gd)
Print(nan = nan, nan <> nan, nan < gd, gd < nan, nan >= 0.0, gd > 2, 2.5 = gd)
Var single As Single = 0.1
single = single + 0.2
Print(single = 0.3, single)

' Calls: recursion, the depth counter, ByRef aliases, Static.
Print(Fact(10), Fact(20))
Try
  Print(Deep(0))
Catch e As StackOverflowException
  Print("StackOverflowException")
End Try
Var n As Integer = 3
Var d As Double = 1.5
Twice(n, d)
Print(n, d, Counted(), Counted(), Counted())
Print(Wrapping(10), Wrapping(-100))
' A Return's value outlives the Destructor of the method's own object.
Print(Kept(21), KeptText())

' Methods through each object's own class, from a method and the top level.
Var shapes() As Shape
For i As Integer = 0 To 3
  If i Mod 2 = 0 Then shapes.Add(New Shape) Else shapes.Add(New Square)
Next
Print(Areas(shapes))
Var areaSum As Integer
Var halves As Double
For i As Integer = 0 To 3
  Var s As Shape = shapes(i)
  areaSum = areaSum + s.Area
  halves = halves + s.Half
Next
Print(areaSum, halves)
Var nobody As Shape
Try
  areaSum = areaSum + nobody.Area
Catch e As NilObjectException
  Print("NilObjectException", e.Message)
End Try
Try
  nobody.Size = 3
Catch e As NilObjectException
  Print("NilObjectException", e.Message)
End Try
Var dropper As New Dropper
dropper = Nil
held = New Dropper
Var got As Integer
For i As Integer = 1 To 1
  got = got + held.Drop
Next
Print(got)

' Loops: counters changed in the body, Step and DownTo, the largest
' Integer, Exit and Continue with levels, Return from inside loops.
Var trips As Integer
For i As Integer = 1 To 10
  trips = trips + 1
  i = i + 2
Next
Print(trips)
For i As Integer = 10 DownTo 1 Step 3
  trips = trips * 10 + i
Next
Print(trips)
Var last As Integer
For i As Integer = 9223372036854775805 To 9223372036854775807
  last = i
Next
Print(last)
For b As Int8 = 125 To 127
  last = b
Next
Print(last)
Var x As Double
For f As Double = 0.5 To 2 Step 0.5
  x = x + f
Next
Print(x)
Var line As String
For i As Integer = 1 To 4
  For j As Integer = 1 To 4
    If j > i Then Continue For i
    If i = 4 Then Exit For i
    line = line + Str(i * 10 + j) + " "
  Next
Next
Print(line)
Print(FirstOver(50), FirstOver(100000))
Var w As Integer
While w < 10
  w = w + 3
  If w = 6 Then Continue
Wend
Do
  w = w - 4
Loop Until w < 0
Print(w, Kinds(11))

' A variable declared in a loop starts again each time round.
For i As Integer = 1 To 3
  Var fresh As Integer
  Var flag As Boolean
  Var sum As Double
  fresh = fresh + i
  sum = sum + 0.5
  flag = Not flag
  Print(fresh, flag, sum)
Next

' Errors raised inside compiled loops reach the Catch around them.
Print(Divide(7, 2), Divide(-7, -1))
Var values() As Double = Array(1.5, 2.5)
Print(Element(values, 1), Element(values, 5))
Var composite(10) As Boolean
Var count As Integer
For i As Integer = 2 To 10
  If Not composite(i) Then
    count = count + 1
    For j As Integer = i * i To 10 Step i
      composite(j) = True
    Next
  End If
Next
Print(count, composite(9), composite(7))
Var none() As Integer
none = Nil
Try
  none(0) = 1
Catch e As NilObjectException
  Print("NilObjectException", e.Message)
End Try
