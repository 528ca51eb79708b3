' Each assertion as XojoUnit compares, and the text it records when it
' does not hold: the message given comes first.
Sub HoldsTest()
  Assert.AreEqual(0.3, 0.1 + 0.2)
  Assert.AreEqual(0.3, 0.1 + 0.2, 0.000001)
  Assert.AreEqual(1.0, 1.01, 0.01)
  Assert.AreEqual(0.0, Sin(3.141592653589793))
  Assert.AreNotEqual(1.0, 1.001)
  Assert.AreEqual("Hello", "hELLO")
  Assert.AreSame("", "")
  Assert.AreDifferent("Hello", "hello")
  Assert.IsNotNil(New CGPointVOK)
  Assert.Pass("passes")
End Sub

Sub TextsTest()
  Assert.AreEqual(42, 49)
  Assert.AreEqual(1.5, 1.75, "halves")
  Assert.AreEqual(1.0, 1.02, 0.01)
  Assert.AreNotEqual(2.0, 2.000000001)
  Assert.AreNotEqual(7, 7, "sevens")
  Assert.AreEqual("abc", "abd")
  Assert.AreNotEqual("a", "A")
  Assert.AreSame("Hello", "hello")
  Assert.AreDifferent("Hello", "Hello")
  Var p As New CGPointVOK(1, 2)
  Var q As CGPointVOK = p
  Assert.AreSame(p, New CGPointVOK(1, 2))
  Assert.AreDifferent(p, q, "one point")
  Assert.IsTrue(False)
  Assert.IsFalse(True)
  Assert.IsNil(p)
  q = Nil
  Assert.IsNotNil(q)
  Assert.Fail("Failed!")
  Assert.Fail("the reason", "the message")
  Assert.Message("  a line for the report  ")
  Assert.Message("   ")
End Sub

Sub CountsTest()
  Assert.AreEqual(0, Assert.FailCount, "none yet")
  Assert.Fail("one")
  Assert.IsTrue(Assert.Failed, "the latest assertion failed")
  Assert.AreEqual(1, Assert.FailCount)
  Assert.IsFalse(Assert.Failed, "the latest assertion, the one before, held")
  Assert.Fail("two")
  Assert.AreEqual(2, Assert.FailCount)
End Sub

Sub ValuesAndArraysTest()
  Assert.AreEqual(&c0000ff, &c0000FF)
  Assert.AreEqual(&c0000ff, &c00ff00, "colours")
  Var price As Currency = 42.38
  Var sum As Currency = 40.00 + 2.38
  Assert.AreEqual(price, sum)
  Assert.AreNotEqual(price, sum)
  Var a() As Integer = Array(1, 2, 3)
  Var b() As Integer = Array(1, 2, 3)
  Assert.AreEqual(a, b)
  b.Add(4)
  Assert.AreEqual(a, b)
  a.Add(5)
  Assert.AreEqual(a, b, "element")
  Var s() As String = Array("a", "B")
  Var t() As String = Array("A", "b")
  Assert.AreEqual(s, t)
  t.Add("c")
  Assert.AreEqual(s, t)
  Var d() As Double = Array(0.5, 1.5)
  Var e() As Double = Array(0.5, 1.25)
  Assert.AreEqual(d, e)
End Sub

' Sameness takes in a String's encoding; equality does not.
Sub EncodingsTest()
  Var utf8 As String = "Hello"
  Var bytes As String = utf8.DefineEncoding(Nil)
  Var ascii As String = "H" + Chr(233) + "llo"
  ascii = ascii.ConvertEncoding(Encodings.ASCII)
  Assert.AreEqual(utf8, bytes, "equal whatever the encoding")
  Assert.AreDifferent(utf8, bytes, "different encodings")
  Assert.AreSame(utf8, utf8.ConvertEncoding(Encodings.ASCII), "the encodings differ")
  Assert.AreSame("", bytes.Left(0), "an empty expected text")
  Assert.AreEqual("H?llo", ascii, "a character ASCII has not")
  Var s() As String = Array("A", "B", "C")
  Var t() As String = Array("A", "B", "C")
  Assert.AreSame(s, t)
  t(2) = t(2).DefineEncoding(Nil)
  Assert.AreSame(s, t, "an element's encoding")
  t(2) = "c"
  Assert.AreSame(s, t, "an element's bytes")
  t.Add("D")
  Assert.AreSame(s, t, "lengths")
  Assert.AreEqual(&h08000100, Encodings.UTF8.Code)
  Assert.AreEqual("US-ASCII", Encodings.ASCII.InternetName)
End Sub

' Patterns are searched for anywhere in the text, letter case ignored
' unless the pattern says otherwise.
Sub PatternsTest()
  Assert.Matches("^[A-Z]+$", "abcd")
  Assert.Matches("\d+", "ab 12 cd")
  Assert.DoesNotMatch("(?-i)^[A-Z]+$", "abcd")
  Assert.Matches("^\d+$", "abcd", "digits")
  Assert.DoesNotMatch("b", "abc")
  Try
    Assert.Matches("", "abc")
  Catch e As RegExException
    Assert.Message("caught: " + e.Message)
  End Try
End Sub

' Dates compare their moments and MemoryBlocks their bytes, two Nils as
' equal; script objects by identity.
Sub DatesBlocksAndObjectsTest()
  Var d1 As New DateTime(2012, 11, 30)
  Var d2 As New DateTime(2012, 11, 30)
  Var none1, none2 As DateTime
  Assert.AreEqual(d1, d2)
  Assert.AreEqual(none1, none2)
  Assert.AreNotEqual(d1, none1)
  Assert.AreDifferent(d1, d2)
  Assert.IsNotNil(d1)
  Assert.AreEqual(d1, New DateTime(2012, 11, 29, 13, 5, 9))
  Assert.AreEqual(d1, none1)
  Assert.AreNotEqual(none1, none2)
  Assert.AreNotEqual(d1, d2)
  Assert.AreSame(d1, d2)
  Var m1 As MemoryBlock = "Hello"
  Var m2 As MemoryBlock = "Hello"
  Var nil1, nil2 As MemoryBlock
  Assert.AreEqual(m1, m2)
  Assert.AreEqual(nil1, nil2)
  Assert.AreNotEqual(m1, nil1)
  Var lower As MemoryBlock = "hello"
  Var longer As MemoryBlock = "Hello!"
  Assert.AreNotEqual(m1, lower)
  Assert.AreEqual(m1, lower)
  Assert.AreEqual(m1, longer)
  Assert.AreEqual(nil1, m2)
  Assert.AreNotEqual(m1, m2)
  Assert.AreNotEqual(nil1, nil2)
End Sub

' A MemoryBlock beside a String compares as two MemoryBlocks (letter case
' counts), failing on the line of the call.
Sub BlockBesideTextTest()
  Var m As MemoryBlock = "Hello"
  Var none As MemoryBlock
  Assert.AreEqual(m, "Hello")
  Assert.AreNotEqual("Hellx", m)
  Assert.AreNotEqual(none, "")
  Assert.AreEqual(m, "hello")
  Assert.AreEqual("Hello!", m)
  Assert.AreEqual(none, "Hello")
  Assert.AreNotEqual(m, "Hello")
End Sub

' What a comparison cannot convert ends the test at the line of the call.
Sub UnconvertibleTest()
  Var d As New Dictionary
  Assert.AreEqual(d, "text")
End Sub
