' A Setup that raises makes the test an error without running it;
' TearDown runs all the same.
Sub Setup()
  Raise New RuntimeException("Setup failed")
End Sub

Sub TearDown()
  Print("teardown")
End Sub

Sub NeverRunsTest()
  Print("never printed")
End Sub
