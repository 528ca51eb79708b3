args: run --ledger -e 'Print(CGRectVOK.Union(Nil))'
exit: 4
