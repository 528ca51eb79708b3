args: test --mask-times ../../groups/finished_raises
exit: 6
