' Variant (and Auto) hold a value of any type, and convert it where it is
' stored or used: "123" gives 123, as Xojo's page says. Type gives VarType's
' numbers; a Nil Variant's methods raise nothing.
Var whole As Variant = 42
Var text As Variant = "123"
Var nothing As Variant
Print whole, text, nothing, nothing.IsNull, whole.IsNull
Print whole.IntegerValue + 1, text.IntegerValue * 2, whole.StringValue + "!", nothing.IntegerValue
Print whole.Type, text.Type, nothing.Type, VarType(2.5), VarType(True), VarType(&c0000FF)

// Stored where a type is declared, the value is converted.
Var i As Integer = text
Var d As Double = whole
Var s As String = whole
Var truth As Variant = "True"
Var flag As Boolean = truth
Print i, d, s, flag

// With a number, a Variant is read as a Double; with text, as text.
Var half As Variant = 2.5
Print whole + 1, half * 2, whole = 42, text = "123", whole > 40, nothing = Nil, whole = Nil

Function Sum(x As Integer, y As Auto) As Integer
  Return x + y
End Function
Print Sum(4, 5), Sum(4, "6")

Var object As Variant = New CGPointVOK(1, 2)
Var point As CGPointVOK = object
Print object.Type, point.X
Var yes As Variant = True
If yes Then Print "a Variant as a condition"
Var one As Variant = 1
Var oneText As Variant = "1"
Print one = oneText, one < half, half > one, one = half

' An object is no number: converting one raises TypeMismatchException.
Var objects() As Variant
objects.Add(object)
objects.Add(New Dictionary)
For Each held As Variant In objects
  Try
    Var n As Integer = held
    Print "converted", n
  Catch e As TypeMismatchException
    Print e.Message
  End Try
Next
Try
  Var flag As Boolean = object
  Print "converted", flag
Catch e As TypeMismatchException
  Print e.Message
End Try
