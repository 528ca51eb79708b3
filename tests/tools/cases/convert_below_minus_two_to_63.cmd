args: run --ledger -e 'Var i As Integer = -9223372036854777856.0'
exit: 1
