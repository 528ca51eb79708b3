args: test
exit: 2
