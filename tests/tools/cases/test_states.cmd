args: test --mask-times ../../scripts/runner/states.xs
