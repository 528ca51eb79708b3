args: test --mask-times ../../groups/async
exit: 6
