args: test --mask-times ../../groups/running
