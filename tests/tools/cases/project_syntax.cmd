args: run --plugin @PLUGIN@ project/broken
exit: 4
