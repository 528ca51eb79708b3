args: test --mask-times ../../groups/stop_on_fail
exit: 6
