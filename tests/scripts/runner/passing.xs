' Tests that pass.
Var shared As Integer

Sub Setup()
  shared = 10
End Sub

Sub AdditionTest()
  Assert.AreEqual(4, 2 + 2)
  Assert.AreEqual(10, shared)
  shared = 99
End Sub

Sub SetupRunsAgainTest()
  Assert.AreEqual(10, shared, "each test starts from a fresh top level and Setup")
  Var p As New CGPointVOK(1, 2)
  Assert.IsNotNil(p)
  Assert.AreEqual(1.0, p.X)
  Assert.IsTrue(p.Equal(CGMakePointVOK(1, 2)))
End Sub

Sub Helper()
  Assert.Fail("not a test: never runs")
End Sub
