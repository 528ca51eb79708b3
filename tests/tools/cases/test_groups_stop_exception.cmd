args: test --mask-times ../../groups/stop_exception
exit: 6
