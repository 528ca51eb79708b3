args: run --ledger /nonexistent/Quarvelind.so -e 'Print(1)'
exit: 5
