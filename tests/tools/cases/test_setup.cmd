args: test ../../scripts/runner/setup.xs ../../scripts/runner/setup_raises.xs
exit: 6
