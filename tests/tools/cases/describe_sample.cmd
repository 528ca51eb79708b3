args: describe --ledger @SAMPLE@
