args: run --ledger @SAMPLE@ -e 'Print((New Shape * 2).Area)'
exit: 4
