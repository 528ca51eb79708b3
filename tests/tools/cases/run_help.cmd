args: run --help
