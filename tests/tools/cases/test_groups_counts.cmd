args: test --mask-times -x Counting.Skipped ../../groups/counts
exit: 6
