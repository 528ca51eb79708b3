env: VOKDEBUG=yes
args: describe --json --ledger --host-version 2012.5 --missing PluginRegisterClass
