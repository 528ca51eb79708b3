args: test --mask-times ../../groups/timers
exit: 6
