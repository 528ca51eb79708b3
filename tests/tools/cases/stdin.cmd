args: run --ledger @PLUGIN@ -
stdin: stdin.input
exit: 1
