args: test @SAMPLE@ ../../scripts/runner/ledger.xs
exit: 6
