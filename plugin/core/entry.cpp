// Placeholder until the unit is written.
#include "plugin_sdk.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver) {}
