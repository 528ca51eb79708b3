args: run --ledger -e 'Var r As CGRectVOK = CGMakePointVOK(1, 2)'
exit: 4
