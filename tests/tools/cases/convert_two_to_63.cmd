args: run --ledger -e 'Var i As Integer = 9223372036854775808.0'
exit: 1
