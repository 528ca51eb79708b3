' exit: 4
' A byte that is not printable is escaped, in the message and in the shown line, and the caret
' stays under it behind the tab that starts the line.
	Print(1)
