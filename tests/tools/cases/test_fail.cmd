args: test --mask-times ../../scripts/runner/failing.xs
exit: 6
