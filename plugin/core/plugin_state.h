// The plug-in's process-wide start-up state. REALPluginMain writes it once on
// the host's loading thread; afterwards it is only read. Nothing is torn down:
// it lives until the library is unloaded.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

extern double rbversion;                     // the host version; 0 until a host reports one
extern uint32_t CurrentREALControlVersion;   // 15 until the entry derives it from rbversion
extern const char* gpartname;                // "Quarvelind" once the entry has bound to a host

// The definition version the loading host understands.
uint32_t DefinitionVersionFor(double hostVersion);
