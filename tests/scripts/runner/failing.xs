' One test of each outcome.
Sub TearDown()
  Print("tear down")
End Sub

Sub AssertionsTest()
  Assert.AreEqual(5, 2 + 2, "arithmetic")
  Assert.AreEqual("abc", "abd")
  Assert.IsFalse(True)
  Assert.IsNil(New CGPointVOK)
  Print("goes on after a failed assertion")
End Sub

Sub ExceptionTest()
  Var p As CGPointVOK
  Print(p.X)
End Sub

Sub PassingTest()
  Assert.AreNotEqual(1, 2)
End Sub
