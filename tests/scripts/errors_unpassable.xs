' exit: 4
' args: @SAMPLE@
' A declaration with a type plughost cannot pass to a plug-in (here a
' Color) is refused before anything runs, naming the type.
Print(SampleTwice(2))
Print(SampleShade(&hFF0000))
