args: test --mask-times ../../groups/method_info
