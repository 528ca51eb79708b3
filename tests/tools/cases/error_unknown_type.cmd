args: run --ledger -e 'Var r As CGRecVOK'
exit: 4
