args: describe --json --ledger
