args: test --mask-times -i passing -i 'failing.*ing' -x passing.Setup* ../../scripts/runner/passing.xs ../../scripts/runner/failing.xs ../../scripts/runner/states.xs
