' If(condition, a, b): the value the condition picks; only that one is
' worked out. Both values have one type (an Integer and a Double give a
' Double, Nil and an object the object's class).
Var a As Integer = 3
Var calls As Integer
Function Counted(x As Integer) As Integer
  calls = calls + 1
  Return x
End Function
Print If(a > 2, "big", "small"), If(a > 5, 1, 2.5), If(a = 3, Counted(1), Counted(2)), calls
Var p As CGPointVOK = If(a > 2, New CGPointVOK(1, 2), Nil)
Print p.X, If(a < 0, p, Nil) Is Nil
// Xor binds as Or does; If( ) nests.
Print If(True Xor False, 10, 20) + 1, If(a = 1, "one", If(a = 3, "three", "other"))
