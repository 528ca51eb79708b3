' Locale: a number's ToString with a locale and a Format mask writes the
' locale's separators; Locale.Raw writes "." and no grouping.
Var d As Double = 1234567.891
Print d.ToString(New Locale("en-US"), "#,###,##0.0##")
Print d.ToString(New Locale("de-DE"), "#,###,##0.0##")
Print d.ToString(Locale.Raw, "#,###,##0.0##")
Var ms As Double = 250012.0 / 1000
Print "took " + ms.ToString(New Locale("de-DE"), "#,###,##0.0##") + " ms"
Var count As Integer = 1234
Print count.ToString(New Locale("en-US"), "#,###,##0"), count.ToString(Nil, "0000000")

Var de As New Locale("de-DE")
Print de.Identifier, de.DecimalSeparator, de.GroupingSeparator
Print "[" + Locale.Raw.Identifier + "]", Locale.Raw.DecimalSeparator, "[" + Locale.Raw.GroupingSeparator + "]"
' The system's locale is the environment's; its separators are its own.
Var here As Locale = Locale.Current
Print here.DecimalSeparator <> ""

' A Locale or Nil, nothing else.
Try
  Print d.ToString(New RegEx, "0.0")
Catch e As IllegalCastException
  Print "IllegalCastException:", e.Message
End Try
