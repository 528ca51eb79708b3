' Operator_Convert Functions of a script class: the object stands for what
' one of them gives wherever that type is expected (a variable, a property,
' a parameter, a result). One class gives several types, one converter each;
' a subclass inherits them or overrides one.
Class Feet
  Property n As Double
End Class

Class Meters
  Property v As Double
  Sub Constructor(x As Double)
    v = x
  End Sub
  Function Operator_Convert() As Double
    Return v
  End Function
  Function Operator_Convert() As String
    Return Str(v) + " m"
  End Function
  Function Operator_Convert() As Feet
    Var f As New Feet
    f.n = v * 3.28084
    Return f
  End Function
End Class

Class Kilometers
  Inherits Meters
  Function Operator_Convert() As String
    Return Str(v / 1000) + " km"
  End Function
End Class

Class Holder
  Property length As Double
End Class

' An overload taking the class itself wins over one its converter reaches.
Class Ruler
  Sub Measure(d As Double)
    Print "a Double: " + Str(d)
  End Sub
  Sub Measure(m As Meters)
    Print "Meters"
  End Sub
End Class

Function Twice(d As Double) As Double
  Return d * 2
End Function

Function AsText(m As Meters) As String
  Return m
End Function

Var m As New Meters(2.5)
Var d As Double = m
Print d
Var s As String = m
Print s
Print Twice(m)
Print AsText(m)
Var f As Feet = m
Print f.n
Var h As New Holder
h.length = m
Print h.length
d = New Meters(4)
Print d
Var k As Meters = New Kilometers(1500)
s = k
Print s
d = k
Print d
Var o As Object = m
Print o IsA Meters
Var r As New Ruler
r.Measure(m)
r.Measure(d)

' Operator_Convert Subs make a new object from a value wherever the class
' is expected: the object starts with its properties' initial values, no
' constructor runs, and the Sub that takes the value's own type is chosen.
Class Celsius
  Var degrees As Double
  Var origin As String = "made"
  Sub Constructor()
    origin = "constructed"
  End Sub
  Sub Operator_Convert(value As Double)
    degrees = value
    origin = origin + " from a Double"
  End Sub
  Sub Operator_Convert(value As String)
    degrees = Val(value)
    origin = origin + " from a String"
  End Sub
  Sub Operator_Convert(value As Fahrenheit)
    degrees = (value.degrees - 32) * 5 / 9
    origin = origin + " from Fahrenheit"
  End Sub
  Event Measured(t As Celsius)
  Sub Report(value As Double)
    RaiseEvent Measured(value)
  End Sub
End Class

Class Fahrenheit
  Var degrees As Double
End Class

Class Thermometer Inherits Celsius
  Event Sub Measured(t As Celsius)
    Print "measured " + Str(t.degrees), t.origin
  End Sub
End Class

Function Warmer(t As Celsius, by As Celsius) As Celsius
  Return t.degrees + by.degrees
End Function

Var c As Celsius = 21
Print c.degrees, c.origin
c = "-4.5"
Print c.degrees, c.origin
Var boiling As New Fahrenheit
boiling.degrees = 212
c = boiling
Print c.degrees, c.origin
c = Warmer(30, "1")
Print c.degrees, c.origin
Var readings() As Celsius
readings.Add(10)
readings.Add("12")
Print readings(0).degrees, readings(1).origin
Var meter As New Thermometer
meter.Report(37)
Var kept As Celsius = meter
Print kept Is meter, kept.origin

' An overload that takes the value as it is wins over one an
' Operator_Convert Sub would have to make an object for.
Class Gauge
  Sub Show(t As Celsius)
    Print "a Celsius of " + Str(t.degrees)
  End Sub
  Sub Show(d As Double)
    Print "a Double: " + Str(d)
  End Sub
End Class
Var g As New Gauge
g.Show(5)
g.Show("5")
