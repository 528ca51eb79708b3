args: test --mask-times ../../groups/results
exit: 6
