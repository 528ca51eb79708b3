env: VOKDEBUG=yes
args: describe --json --ledger --in-runtime --host-version 2012.5 --missing PluginRegisterClass
