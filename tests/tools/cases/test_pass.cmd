args: test --mask-times ../../scripts/runner/passing.xs
