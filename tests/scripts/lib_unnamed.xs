' Library classes a script reaches without naming them: what a String's
' Encoding method gives, the type of a class, and the match of a search.
Var s As String = "abc"
Print s.Encoding.InternetName, s.Encoding.Code
Class Account
  Var Balance As Integer
End Class
Print GetTypeInfo(Account).Name, GetTypeInfo(Account).IsClass
Var re As New RegEx
re.SearchPattern = "b+"
Print re.Search("abbbc").SubExpressionString(0)
