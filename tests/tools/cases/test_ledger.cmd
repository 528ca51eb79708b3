args: test --mask-times @SAMPLE@ ../../scripts/runner/ledger.xs
exit: 6
