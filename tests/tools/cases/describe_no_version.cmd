args: describe --ledger --no-version --missing PluginRegisterClass
