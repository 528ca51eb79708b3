' Introspection of a script class's members: its properties (stored,
' computed, shared, private) read and written through PropertyInfo.Value,
' its constructors made into objects, shared methods beside instance ones,
' return types, and what a member's scope says.
Class Account
  Owner As String = "nobody"
  Private mBalance As Integer
  Shared Opened As Integer
  Protected Note As String
  Tags() As String

  Sub Constructor()
    Opened = Opened + 1
  End Sub
  Sub Constructor(owner As String, balance As Integer)
    Self.Owner = owner
    mBalance = balance
    Opened = Opened + 1
  End Sub

  Property Balance As Integer
    Get
      Return mBalance
    End Get
    Set
      mBalance = value
    End Set
  End Property

  Property Summary As String
    Get
      Return Owner + ": " + Str(mBalance)
    End Get
  End Property

  Function Deposit(amount As Integer) As Integer
    mBalance = mBalance + amount
    Return mBalance
  End Function
  Sub Close()
    mBalance = 0
  End Sub
  Shared Function Bank(city As String) As String
    Return "Bank of " + city
  End Function
  Private Function Secret() As Double
    Return 1.5
  End Function
End Class
Class Savings Inherits Account
  Rate As Double = 0.02
End Class

Var t As TypeInfo = GetTypeInfo(Account)
For Each p As PropertyInfo In t.GetProperties
  Print p.Name, p.PropertyType.Name, p.IsShared, p.IsComputed, p.CanRead, p.CanWrite, p.IsPrivate, p.IsProtected, p.IsPublic
Next
For Each m As MethodInfo In t.GetMethods
  Var result As String = "Nil"
  If m.ReturnType <> Nil Then result = m.ReturnType.Name
  Print m.Name, result, m.IsShared, m.IsPrivate, m.IsPublic
Next

' Values read and written: stored, computed, shared (whatever the target),
' and a property of the superclass through a subclass's object.
Var a As New Account("Ann", 10)
Var props() As PropertyInfo = t.GetProperties
Print props(0).Value(a), props(1).Value(a), props(5).Value(a), props(6).Value(a)
props(0).Value(a) = "Anna"
props(5).Value(a) = 25
props(1).Value(a) = props(1).Value(a) + 1
Print a.Summary, props(2).Value(Nil), Account.Opened
props(2).Value(Nil) = 40
Print Account.Opened
Var s As New Savings
Print props(0).Value(s), Introspection.GetType(s).GetProperties()(7).Name, Introspection.GetType(s).GetProperties()(7).Value(s)

' Methods: an instance one, a shared one with no object, a Sub's Nil result.
Var methods() As MethodInfo = t.GetMethods
Var amount() As Variant
amount.Add(5)
Var city() As Variant
city.Add("Oslo")
Print methods(0).Invoke(a, amount), methods(3).Invoke(Nil, city), methods(1).Invoke(a) Is Nil, a.Balance

' Constructors: each with its parameters, each making an object.
For Each c As ConstructorInfo In t.GetConstructors
  Print c.Name, c.GetParameters.Count, c.IsPublic
Next
Var made As Account = t.GetConstructors()(0).Invoke
Var args() As Variant
args.Add("Bo")
args.Add(7)
Var other As Account = t.GetConstructors()(1).Invoke(args)
Print made.Owner, other.Summary, Account.Opened
Print GetTypeInfo(Savings).GetConstructors.Count, GetTypeInfo(Savings).GetConstructors()(1).GetParameters()(1).ParameterType.Name

' A class without a constructor has the one that takes nothing.
Class Plain
  Value As Integer = 3
End Class
Var plains() As ConstructorInfo = GetTypeInfo(Plain).GetConstructors
Var plain As Plain = plains(0).Invoke
Print plains.Count, plains(0).GetParameters.Count, plain.Value

' Faults: no object, an object of another class, a property without a
' setter, a wrong count of arguments, a value of the wrong type.
Var none As Account
Try
  Call props(0).Value(none)
Catch e As NilObjectException
  Print e.Message
End Try
Try
  Call props(0).Value(New Plain)
Catch e As IllegalCastException
  Print e.Message
End Try
Try
  props(6).Value(a) = "x"
Catch e As UnsupportedOperationException
  Print e.Message
End Try
Try
  Call t.GetConstructors()(1).Invoke
Catch e As InvalidArgumentException
  Print e.Message
End Try
Try
  props(5).Value(a) = New Plain
Catch e As RuntimeException
  Print Introspection.GetType(e).Name
End Try
