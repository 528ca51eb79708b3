' The compiler's own lines and the literals and statements of test code that
' need no classes: #If decided for a console app, #Pragma read and left out,
' &u literals, Call, several variables given one value, line continuation.
#Pragma BreakOnExceptions False

#If TargetConsole And Not TargetHasGUI Then
Print "a console app"
#ElseIf TargetDesktop
Print "not printed: a desktop app"
#Else
Print "not printed either"
#EndIf

#If TargetiOS Or TargetAndroid Or TargetWeb
  This line is left out, so it need not compile.
#EndIf

#If Target64Bit Xor Target32Bit
Print "one word size"
#EndIf

// XojoVersion is the compiling release as a number: 2019r2 is 2019.02.
#If XojoVersion >= 2019.02 And XojoVersion < 3000
Print "a release since 2019r2"
#ElseIf XojoVersion = 2019
Print "not printed: the year alone is no release"
#EndIf
#If Not (XojoVersion <= 2012.02)
Print "not an old release"
#EndIf

// A branch left out may hold #If lines of its own.
#If False
  #If True
    Print "not printed"
  #EndIf
#Else
Print "the #Else branch"
#EndIf

// &u: a string of the character with that code.
Var letters As String = &u48 + &u69
Print letters
Print Len(&u263A + &u41)
Print Asc(&u0A)

// Var a, b As T = v gives each the value.
Var a, b As Integer = 5
Print a + b
Var s, t As String = "x" + _
  "y"
Print s + t

// Call runs a Function for what it does and lets its result go.
Var calls As Integer
Function Bump() As Integer
  calls = calls + 1
  Return calls
End Function
Call Bump()
Call Bump
Print calls
