' Setup and TearDown around every test; the top level and Setup run afresh
' for each.
Var runs As Integer

Sub Setup()
  runs = runs + 1
  Print("setup")
End Sub

Sub TearDown()
  Print("teardown", runs)
End Sub

Sub FirstTest()
  Print("first")
  Assert.AreEqual(1, runs)
End Sub

Sub SecondTest()
  Print("second")
  Assert.AreEqual(1, runs, "the top level and Setup run afresh for each test")
  Raise New OutOfBoundsException("in the test")
End Sub
