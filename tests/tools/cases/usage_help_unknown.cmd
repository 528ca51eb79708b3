args: help bogus
exit: 2
