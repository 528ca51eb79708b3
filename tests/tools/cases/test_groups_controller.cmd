args: test --mask-times -x Alpha.Two ../../groups/controller
exit: 6
