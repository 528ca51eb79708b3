args: run --ledger -e 'CGMakeRectVOK(0, 0, 1, 1).Width'
exit: 4
