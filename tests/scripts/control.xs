' If, For, While and the scope of variables.

Dim x As Integer = 5
If x > 3 Then
  Print("big")
ElseIf x > 1 Then
  Print("middle")
Else
  Print("small")
End If
If x = 0 Then Print("zero") Else Print("not zero")
if X < 10 then print "keywords and names ignore letter case"

// Counting up, down, by steps, and over doubles
For i As Integer = 1 To 3
  Print("up", i)
Next
For i As Integer = 10 DownTo 4 Step 3
  Print("down", i)
Next i
For i As Integer = 5 To 1 Step -2
  Print("negative step", i)
Next
For f As Double = 0 To 1 Step 0.25
  Print("double", f)
Next
For i As Integer = 1 To 0
  Print("never")
Next

// A loop over an existing variable leaves it one step past the end
Var k As Integer
For k = 1 To 4
Next
Print("after the loop", k)

// Changing the loop variable in the body moves the loop on
For i As Integer = 1 To 10
  Print("skipping", i)
  i = i + 3
Next

Var n As Integer = 1
While n < 100
  n = n * 3
Wend
Print("while", n)

// A variable declared in a block starts afresh each time the block runs
For i As Integer = 1 To 2
  Var fresh As Integer
  fresh = fresh + i
  Print("fresh", fresh)
Next

// Several declarations in one statement
Var a, b As Double, c As String = "c", flag As Boolean
Print(a, b, c, flag)

// Nested blocks may reuse a name the enclosing block does not have yet
If True Then
  Var inner As String = "first"
  Print(inner)
End If
If True Then
  Var inner As Integer = 2
  Print(inner)
End If
