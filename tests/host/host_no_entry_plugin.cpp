// A library that loads but is no plug-in: it has no REALPluginMain.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() { return 1; }
