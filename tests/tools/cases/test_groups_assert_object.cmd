args: test --mask-times ../../groups/assert_object
exit: 6
