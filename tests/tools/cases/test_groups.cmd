args: test --mask-times ../../groups/lifecycle
exit: 6
