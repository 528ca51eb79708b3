args: run --ledger --bogus script.xs
exit: 2
