// What probe_fuzz.cpp exports, as the sweeps call it.
#pragma once

#include <cstddef>

#include "plugin_sdk.h"

extern "C" {

using ProbeFuzzClassRecordProc = REALclassDefinition* (*)(size_t index);

}  // extern "C"
