args: run --ledger -- --script-with-a-dash.xs
exit: 2
