' args: modules/Tools.xojo_project
' A module in Xojo's text project format, named by a .xojo_project with a
' class that uses it: global members by their bare names, protected ones
' through the module's name, a private one inside the module only, a
' computed property, constants, an enum, and a method left out by its
' CompatibilityFlags.
Var b As New Banner
Print b.Render("hello"), Calls, TextTools.Calls, Score
Print Shout("again"), kBang, TextTools.kVersion, TextTools.Whisper("QUIET")
Calls = 0
Print TextTools.Score, TextTools.Mood.Loud, Mood.Silent
