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
