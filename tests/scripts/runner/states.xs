' What counts as a test, and the states besides passed and failed.
Sub EmptyTest()
  ' nothing here yet: not implemented, which does not fail the run
End Sub

Function ResultTest() As Integer
  Assert.AreEqual(2, 1 + 1)
  Return 2
End Function

Sub CheckedTest()
  Assert.IsTrue(True)
End Sub

Sub Test()
  Assert.Fail("a method named just Test is no test")
End Sub

Sub TestPrefixed()
  Assert.Fail("a name that starts with Test is no test")
End Sub

Sub WithParameterTest(x As Integer)
  Assert.Fail("a method with parameters is no test")
End Sub
