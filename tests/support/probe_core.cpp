// Core internals exported for the tests, and a calloc seam: the plug-in's
// objects linked into the probe bind to the hidden calloc below, so the
// module path's allocations can be made to fail while the shipped library
// keeps calling the system's.
#include "probe_core.h"

#include <cstdlib>
#include <string>

#include "core/host_entries.h"
#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"
#include "system_allocation.h"

#define PROBE extern "C" __attribute__((visibility("default")))

namespace {

long gCallocCalls = 0;
long gFailCallocAt = 0;
std::string gPartNameCopy;

// A static object with a destructor, which runs when the library is
// unloaded (an exit-time destructor of the image): it sets the flag the host
// handed it.
struct UnloadWatch {
  int* flag = nullptr;
  ~UnloadWatch() {
    if (flag) *flag = 1;
  }
};
UnloadWatch gUnloadWatch;

}  // namespace

// Hidden by the default visibility and the export list: only the objects
// linked into the probe see it. Declared as the C library declares it:
// noexcept in glibc's headers, not in macOS's.
#ifdef __APPLE__
#define PROBE_C_NOEXCEPT
#else
#define PROBE_C_NOEXCEPT noexcept
#endif
extern "C" void* calloc(size_t count, size_t size) PROBE_C_NOEXCEPT {
  if (gFailCallocAt != 0 && ++gCallocCalls == gFailCallocAt) {
    gFailCallocAt = 0;
    return nullptr;
  }
  return probe_system::Calloc(count, size);
}

PROBE void ProbeFailCallocAt(long n) {
  gCallocCalls = 0;
  gFailCallocAt = n;
}

PROBE ProbeCoreState ProbeState() {
  return {.rbversion = rbversion,
          .currentControlVersion = CurrentREALControlVersion,
          .debuggingEnabled = DebuggingEnabled,
          .partName = gpartname,
          .resolver = gResolver};
}

PROBE void ProbeSetHostVersion(double version) { rbversion = version; }

PROBE void ProbeWatchUnload(int* flag) { gUnloadWatch.flag = flag; }

// Kept in the probe, so the caller's text need not outlive the call.
PROBE void ProbeSetPartName(const char* name) {
  if (name) gPartNameCopy = name;
  gpartname = name ? gPartNameCopy.c_str() : nullptr;
}

PROBE void ProbeLogMessage(const char* text) { LogMessageX("%s", text); }

PROBE void ProbeLogString(const char* format, const char* value) { LogMessageX(format, value); }

PROBE void ProbeLogInt(const char* format, int value) { LogMessageX(format, value); }

PROBE void ProbeLogUnsigned(const char* format, unsigned value) { LogMessageX(format, value); }

PROBE void ProbeLogLongLong(const char* format, long long value) { LogMessageX(format, value); }

PROBE void ProbeLogDouble(const char* format, double value) { LogMessageX(format, value); }

PROBE void ProbeRegisterClass(REALclassDefinition* record) { MyREALRegisterClass(record); }

PROBE void ProbeRegisterGlobalFunctions() { RegisterGlobalFunctions(); }

PROBE void ProbeCheckMethods(const char* owner, const REALmethodDefinition* methods, uint64_t count) {
  CheckMethods(owner, methods, count);
}

PROBE void ProbeCheckProperties(const char* owner, const REALproperty* properties, uint64_t count) {
  CheckProperties(owner, properties, count);
}

PROBE void ProbeCheckConstants(const char* owner, const REALconstant* constants, uint64_t count) {
  CheckConstants(owner, constants, count);
}

PROBE void ProbeCheckClass(const REALclassDefinition* record) { CheckClass(record); }

PROBE void ProbeCheckModule(const REALmoduleDefinition* module) { CheckModule(module); }

PROBE void ProbeCheckGlobalMethod(const REALmethodDefinition* method) { CheckGlobalMethod(method); }

PROBE void ProbeReportModuleConsoleSafety(const REALmoduleDefinition* module) { ReportConsoleSafety(module); }

PROBE uint32_t ProbeApplyFlagRule(uint32_t flags) { return ApplyFlagRule(flags); }

PROBE void ProbeFixMethodFlags(REALmethodDefinition* methods, int64_t count) { FixFlags(methods, count); }

PROBE void ProbeFixPropertyFlags(REALproperty* properties, int64_t count) { FixFlags(properties, count); }
