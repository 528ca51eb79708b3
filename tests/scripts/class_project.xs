' args: project/Base.xojo_code project/Greeter.xojo_code
' Classes in Xojo's text project format, given with this script, which is
' the program's top level: an event handler (#tag Event) of an event its
' superclass defines (#tag Hook), a computed property, a private property,
' a shared one, a constant, and a method left out by its CompatibilityFlags.
Var hello As New Greeter("Hello")
Print hello.Greet("World"), hello.Greet("Al")
hello.Loud = "HOWDY"
Print hello.Loud, hello.Greet("partner"), Greeter.Made, Greeter.kRefusal
hello.Punctuation = "?"
Print hello.Greet("you"), hello IsA Base
