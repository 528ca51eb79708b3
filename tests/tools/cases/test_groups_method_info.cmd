args: test --mask-times -x MethodInfoTests.Shared ../../groups/method_info
