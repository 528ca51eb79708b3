' TypeInfo of what is not a script class: the language's own types by
' GetTypeInfo, arrays and their element types, and the plug-in's classes
' with their methods and properties, read, written and run.
For Each t As TypeInfo In Array(GetTypeInfo(Integer), GetTypeInfo(Int8), GetTypeInfo(Double), GetTypeInfo(String), _
    GetTypeInfo(Boolean), GetTypeInfo(Color), GetTypeInfo(Currency), GetTypeInfo(Variant), GetTypeInfo(String()), _
    GetTypeInfo(CGPointVOK), GetTypeInfo(Dictionary))
  Print t.Name, t.IsPrimitive, t.IsArray, t.IsClass, t.GetMethods.Count, t.BaseType Is Nil
Next

Class Box
  Sizes() As Double
  Corners() As CGPointVOK
  Function Labels(prefix As String, values() As Integer) As String()
    Var found() As String
    For Each v As Integer In values
      found.Add(prefix + Str(v))
    Next
    Return found
  End Function
End Class
Var box As TypeInfo = GetTypeInfo(Box)
Var sizes As TypeInfo = box.GetProperties()(0).PropertyType
Print sizes.Name, sizes.IsArray, sizes.IsPrimitive, sizes.GetElementType.Name, sizes.GetElementType.IsPrimitive
Print box.GetProperties()(1).PropertyType.GetElementType.Name, box.GetProperties()(1).PropertyType.GetElementType.IsClass
Var labels As MethodInfo = box.GetMethods()(0)
Print labels.ReturnType.Name, labels.ReturnType.GetElementType.Name, labels.GetParameters()(1).ParameterType.Name
Print GetTypeInfo(Integer).GetElementType Is Nil, GetTypeInfo(Integer()).GetElementType.Name

' A plug-in's object: its class, its methods (the shared ones after the
' others) and its properties.
Var p As New CGPointVOK(3, 4)
Var point As TypeInfo = Introspection.GetType(p)
Print point.Name, point.FullName, point.IsClass, point.IsPrimitive
For Each m As MethodInfo In point.GetMethods
  Var result As String = "Nil"
  If m.ReturnType <> Nil Then result = m.ReturnType.Name
  Print m.Name, m.GetParameters.Count, result, m.IsShared
Next
For Each prop As PropertyInfo In point.GetProperties
  Print prop.Name, prop.PropertyType.Name, prop.CanRead, prop.CanWrite, prop.IsShared, prop.IsComputed
Next
Var x As PropertyInfo = point.GetProperties()(0)
x.Value(p) = 10
Print x.Value(p), p.X
Var other() As Variant
other.Add(New CGPointVOK(10, 4))
Var zero As CGPointVOK = point.GetMethods()(3).Invoke(Nil)
Print point.GetMethods()(1).Invoke(p, other), zero.X, zero.Y
Var made() As Variant
made.Add(1.5)
made.Add(2.5)
Var q As CGPointVOK = point.GetConstructors()(2).Invoke(made)
Print point.GetConstructors.Count, q.X, q.Y
Try
  Call x.Value(New Dictionary)
Catch e As IllegalCastException
  Print e.Message
End Try

Print Introspection.GetType(New Dictionary).Name
