args: run --ledger no_such_script.xs
exit: 2
