' exit: 1
' Arrays: zero-based, shared by reference, out of bounds raises
' OutOfBoundsException.

Var sized(2) As Integer
Var empty() As String
Var listed() As Double = Array(1, 2.5, 3)
Var names() As String = Array("b", "C", "a")
Print(sized.Count, sized.LastIndex, Ubound(sized), empty.Count, empty.LastIndex, listed(1), names(2))

// Adding, inserting, removing, in both generations' names
sized(0) = 10
sized.Add(40)
sized.Append(50)
sized.AddAt(1, 15)
sized.Insert(0, 5)
Print(Join(Split("a b c"), "-"), sized.Count, sized(0), sized(1), sized(2), sized(5))
sized.RemoveAt(0)
sized.Remove(sized.LastIndex)
Print(sized.Count, sized(0), sized.Pop, sized.Count)
Print(sized.IndexOf(15), sized.IndexOf(99), sized.IndexOf(0, 2), sized.FirstIndex)

// ReDim and ResizeTo keep what fits and fill with the default
ReDim sized(5)
Print(sized.LastIndex, sized(0), sized(5))
sized.ResizeTo(1)
Print(sized.Count)
sized.RemoveAll
Print(sized.Count, sized.LastIndex)

// Sort: numbers ascending, text without regard to letter case
names.Sort
listed.Add(-1)
listed.Sort
Print(Join(names, ","), listed(0), listed(3))

// SortWith orders other arrays alongside; Shuffle keeps every element
Var ages() As Integer = Array(30, 10, 20)
Var people() As String = Array("c", "a", "b")
ages.SortWith(people)
Var deck() As Integer = Array(1, 2, 3, 4, 5)
deck.Shuffle
deck.Sort
Print(String.FromArray(people, ","), ages(0), deck.Count, deck(0), deck(4))

// For Each, and Exit/Continue inside it
Var total As Double
For Each value As Double In listed
  If value = 1 Then Continue
  If value > 2.6 Then Exit
  total = total + value
Next
Print("total", total)

// Assignment and passing share the array; no copy is made
Var alias() As String = names
alias(0) = "changed"
Print(names(0))
Sub Grow(items() As String)
  items.Add("grown")
End Sub
Grow(names)
Print(names.Count, names(names.LastIndex))
Function Squares(n As Integer) As Integer()
  Var result() As Integer
  For i As Integer = 1 To n
    result.Add(i * i)
  Next
  Return result
End Function
Print(Squares(4)(3), Squares(0).Count)

// Split and Join, both generations
Var parts() As String = "a,b,,c".Split(",")
Print(parts.Count, Join(parts, "+"), Split("x", ",").Count, Split("", ",").Count, Join(Split("abc", ""), " "))

// Objects in arrays
Var points() As CGPointVOK
points.Add(New CGPointVOK(1, 2))
points.Add(Nil)
Print(points(0).X, points(1) Is Nil, points.Count)

// Out of bounds raises OutOfBoundsException
Try
  Print(listed(4))
Catch e As OutOfBoundsException
  Print("caught", e.Message)
End Try
Try
  listed(-1) = 0
Catch e As OutOfBoundsException
  Print("caught", e.Message)
End Try
Try
  empty.RemoveAt(0)
Catch e As OutOfBoundsException
  Print("caught", e.Message)
End Try
Try
  Var popped As String = empty.Pop
Catch e As OutOfBoundsException
  Print("caught", e.Message)
End Try
Print(empty(0))
