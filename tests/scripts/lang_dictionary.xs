' Dictionary: values by key, in the order the keys were added. Text keys
' compare without regard to letter case, numbers by their value, objects by
' their reference; a missing key raises KeyNotFoundException, a Nil
' Dictionary NilObjectException.
Var d As New Dictionary
d.Value("one") = 1
d.Value("Two") = "zwei"
d.Value(3) = 3.5
d.Value("ONE") = 11
Print d.KeyCount, d.Count, d.Value("one"), d.Value("two"), d.Value(3.0), d.HasKey("three")
Print d.Lookup("three", "none"), d.Lookup("Two", "none")
For Each key As Variant In d.Keys
  Print key, d.Value(key)
Next
d.Remove("two")
Print d.Count, d.Key(1), d.Values.Count
Var total As Integer = d.Value("one")
Print total + 1, d IsA Dictionary, d IsA Object, d Is Nil

Var point As New CGPointVOK(1, 2)
d.Value(point) = "a point"
Print d.Value(point), d.HasKey(New CGPointVOK(1, 2))

Try
  Print d.Value("missing")
Catch e As KeyNotFoundException
  Print "caught:", e.Message
End Try
Var none As Dictionary
Try
  Call none.Value(1)
Catch e As NilObjectException
  Print "caught:", e.Message
End Try
d.RemoveAll
Print d.Count, d

// New Dictionary(key : value, ...) starts with the pairs, in order: a key
// given twice keeps its last value.
Var made As New Dictionary("a" : 1, "b" : "two", 3 : 4.5, "A" : 10)
Print made.Count, made.Value("a"), made.Value("B"), made.Value(3)
Var nested As Dictionary = New Dictionary("inner" : New Dictionary("k" : True))
Var inner As Dictionary = nested.Value("inner")
Print inner.Value("k"), New Dictionary().Count
