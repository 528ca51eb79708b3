// The core internals the probe library exports, as the tests call them.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

extern "C" {

struct ProbeCoreState {
  double rbversion;
  uint32_t currentControlVersion;
  uint8_t debuggingEnabled;
  const char* partName;
  REALResolver resolver;
};

using ProbeStateProc = ProbeCoreState (*)();
using ProbeSetHostVersionProc = void (*)(double);
// *flag becomes 1 when the probe's static destructors run, at its unload.
using ProbeWatchUnloadProc = void (*)(int* flag);
using ProbeSetPartNameProc = void (*)(const char*);
using ProbeLogMessageProc = void (*)(const char*);
// LogMessageX(format, value) with a format of the test's: one per argument type.
using ProbeLogStringProc = void (*)(const char* format, const char* value);
using ProbeLogIntProc = void (*)(const char* format, int value);
using ProbeLogUnsignedProc = void (*)(const char* format, unsigned value);
using ProbeLogLongLongProc = void (*)(const char* format, long long value);
using ProbeLogDoubleProc = void (*)(const char* format, double value);
using ProbeRegisterClassProc = void (*)(REALclassDefinition*);
using ProbeRegisterGlobalFunctionsProc = void (*)();
using ProbeCheckMethodsProc = void (*)(const char*, const REALmethodDefinition*, uint64_t);
using ProbeCheckPropertiesProc = void (*)(const char*, const REALproperty*, uint64_t);
using ProbeCheckConstantsProc = void (*)(const char*, const REALconstant*, uint64_t);
using ProbeCheckClassProc = void (*)(const REALclassDefinition*);
using ProbeCheckModuleProc = void (*)(const REALmoduleDefinition*);
using ProbeCheckGlobalMethodProc = void (*)(const REALmethodDefinition*);
using ProbeReportModuleConsoleSafetyProc = void (*)(const REALmoduleDefinition*);
using ProbeApplyFlagRuleProc = uint32_t (*)(uint32_t);
using ProbeFixMethodFlagsProc = void (*)(REALmethodDefinition*, int64_t);
using ProbeFixPropertyFlagsProc = void (*)(REALproperty*, int64_t);
// The n-th calloc of the plug-in's code from now on fails, once; 0: none.
using ProbeFailCallocAtProc = void (*)(long);

}  // extern "C"
