args: run -e 'Print(If(True, 1, "x"))'
exit: 4
