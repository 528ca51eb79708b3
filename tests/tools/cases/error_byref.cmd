args: run --ledger -e 'CGRectVOK.Zero.Divide(CGRectVOK.Zero, CGRectVOK.Zero, 1, 0)'
exit: 4
