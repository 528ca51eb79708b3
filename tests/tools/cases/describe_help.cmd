args: describe --help
