args: test --mask-times -i LifecycleTests.CleanSlate* -i lifecycletests.value ../../groups/lifecycle
