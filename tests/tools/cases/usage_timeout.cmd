args: run --timeout 0 -e Print(1)
exit: 2
