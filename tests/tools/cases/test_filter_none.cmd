args: test --mask-times --include=nothing ../../scripts/runner/passing.xs
exit: 6
