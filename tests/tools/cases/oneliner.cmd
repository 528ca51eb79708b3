args: run --ledger -e 'Print(CGMakeRectVOK(0, 0, 3, 4).MaxY * 2, "from -e")'
