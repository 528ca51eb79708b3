args: test --mask-times ../../scripts/runner/assert_texts.xs
exit: 6
