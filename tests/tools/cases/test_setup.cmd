args: test --mask-times ../../scripts/runner/setup.xs ../../scripts/runner/setup_raises.xs
exit: 6
