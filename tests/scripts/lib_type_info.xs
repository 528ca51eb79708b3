' Introspection of script objects: GetType's TypeInfo, its superclasses,
' the methods an object runs (overrides in place of what they override),
' their parameters, and Invoke.
Class Animal
  Function Speak() As String
    Return "..."
  End Function
  Function Greet(name As String, times As Integer) As String
    Return Speak + " " + name + " x" + Str(times)
  End Function
  Sub Rest()
    Print "resting"
  End Sub
End Class
Class Dog Inherits Animal
  Function Speak() As String
    Return "Woof"
  End Function
End Class
Interface Named
  Function Name() As String
End Interface

Var d As New Dog
Var t As TypeInfo = Introspection.GetType(d)
Print t.Name, t.FullName, t.BaseType.Name, t.BaseType.BaseType Is Nil
Print t.IsClass, t.IsInterface, t.IsArray, t.IsPrimitive
Print t.IsSubclassOf(Introspection.GetType(New Animal)), t.IsSubclassOf(t), Introspection.GetType(New Animal).IsSubclassOf(t)
For Each m As MethodInfo In t.GetMethods
  Print m.Name, m.GetParameters.Count
Next

Var methods() As MethodInfo = t.GetMethods
Print methods(0).Invoke(d), Introspection.GetType(New Animal).GetMethods()(0).Invoke(d)
Var args() As Variant
args.Add("Rex")
args.Add(2)
Print methods(1).Invoke(d, args)
Call methods(2).Invoke(d)
Var params() As ParameterInfo = methods(1).GetParameters
Print params(0).Name, params(0).ParameterType.Name, params(1).Name, params(1).ParameterType.Name

' Wrong arguments, an object of another class, a Nil target, Nil itself.
Try
  Call methods(0).Invoke(New Animal)
Catch e As IllegalCastException
  Print e.Message
End Try
Try
  Call methods(1).Invoke(d)
Catch e As InvalidArgumentException
  Print e.Message
End Try
Var none As Dog
Try
  Call methods(0).Invoke(none)
Catch e As NilObjectException
  Print e.Message
End Try
Try
  Call Introspection.GetType(none)
Catch e As NilObjectException
  Print e.Message
End Try

' An interface's method runs the implementer's method of that signature.
Class Tag Implements Named
  Function Label() As String
    Return "label"
  End Function
  Function Name() As String
    Return "tag"
  End Function
End Class
Var named As MethodInfo = GetTypeInfo(Named).GetMethods()(0)
Print named.Name, named.Invoke(New Tag), GetTypeInfo(Named).IsInterface, GetTypeInfo(Tag).IsSubclassOf(GetTypeInfo(Named))
