args: test --mask-times ../../groups/registered
