args: describe --ledger
