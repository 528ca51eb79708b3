args: run --ledger --host-version 2012.5 -e 'QuarvelindGlobalsVOK.Debugging = True'
exit: 4
