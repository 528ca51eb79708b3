args: describe --host-version soon
exit: 2
