' A test whose plug-in call leaks a reference fails on the ledger; its
' neighbour, in its own fresh host, passes.
Sub LeakTest()
  Var s As New Shape(3)
  Assert.AreEqual(7, s.Leak)
End Sub

Sub OverreleaseTest()
  Var s As New Shape(3)
  s.Overrelease
End Sub

Sub CleanTest()
  Var s As New Shape(3)
  Assert.AreEqual(3, s.Sides)
End Sub
