args: test --mask-times ../../groups/framework_copy
