args: run --ledger -e 'Print(1 "This string literal is far too long to be shown in full")'
exit: 4
