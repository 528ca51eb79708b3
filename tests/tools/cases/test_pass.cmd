args: test ../../scripts/runner/passing.xs
