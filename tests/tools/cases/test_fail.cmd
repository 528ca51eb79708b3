args: test ../../scripts/runner/failing.xs
exit: 6
