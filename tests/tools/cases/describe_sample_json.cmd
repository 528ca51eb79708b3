args: describe --json --ledger @SAMPLE@
