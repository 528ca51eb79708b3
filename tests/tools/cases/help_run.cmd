args: help run
