args: describe --ledger --host-version 2012.5 --missing PluginRegisterClass
