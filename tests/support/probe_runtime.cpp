// Runtime internals exported for the tests, and two seams that exist only in
// the probe. The plug-in's objects linked into the probe bind to the operator
// new below (kept local by the export list), so an allocation can be made to
// fail while the shipped library calls the system's. And the probe can stand
// between the plug-in and some host entries, to make them throw as a C++
// host may, or to watch and trim what the plug-in hands them.
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/exceptions.h"
#include "core/host_entries.h"
#include "runtime/log.h"
#include "runtime/memory_block.h"
#include "probe_runtime.h"
#include "runtime/host_strings.h"
#include "system_allocation.h"

#define PROBE extern "C" __attribute__((visibility("default")))

namespace {

struct IndexPastEnd : std::out_of_range {
  using std::out_of_range::out_of_range;
};

struct NoDescription : std::exception {
  const char* what() const noexcept override { return nullptr; }
};

[[noreturn]] void Throw(int kind, const char* text) {
  const char* what = text ? text : "";
  switch (kind) {
    case kThrowBadAlloc: throw std::bad_alloc();
    case kThrowRangeError: throw std::range_error(what);
    case kThrowOutOfRange: throw std::out_of_range(what);
    case kThrowOverflowError: throw std::overflow_error(what);
    case kThrowUnderflowError: throw std::underflow_error(what);
    case kThrowLengthError: throw std::length_error(what);
    case kThrowDerivedOutOfRange: throw IndexPastEnd(what);
    case kThrowPlainException: throw std::exception();
    case kThrowNoDescription: throw NoDescription();
    case kThrowRuntimeError: throw std::runtime_error(what);
    default: throw kind;
  }
}

// ---------------------------------------------------------------------------
// operator new.

long gNewCalls = 0;
long gFailNewAt = 0;

// While the probe builds an exception to throw, its allocations are not the
// plug-in's: with the C++ runtime linked into the library (Windows) the
// exception's message is allocated through this operator new too.
bool gProbeAllocating = false;

bool FailThisNew() {
  if (gProbeAllocating) return false;
  ++gNewCalls;
  if (gFailNewAt == 0 || gNewCalls != gFailNewAt) return false;
  gFailNewAt = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Host entries.

struct EntryFault {
  int kind = -1;  // -1: none
  long nth = 0;
  bool persistent = false;
  long calls = 0;

  void Check() {
    if (kind < 0) return;
    ++calls;
    if (calls < nth || (calls > nth && !persistent)) return;
    const int thrown = kind;
    if (!persistent) kind = -1;
    Throw(thrown, "thrown by the host");
  }
};

REALResolver gHostResolver = nullptr;

EntryFault gNewInstanceFault;
EntryFault gLoadMethodFault;
EntryFault gGetPtrFault;
EntryFault gBuildFault;
EntryFault gUnlockFault;
bool gClampBuilds = false;
int64_t gLastBuildLength = -1;
REALstring gLastBuiltString = nullptr;

PluginNewInstanceProc gHostNewInstance = nullptr;
REALLoadObjectMethodProc gHostLoadMethod = nullptr;
memoryBlockGetPtrProc gHostGetPtr = nullptr;
REALBuildStringWithEncodingProc gHostBuild = nullptr;
REALUnlockObjectProc gHostUnlock = nullptr;

REALobject NewInstanceStub(const char* className) {
  gNewInstanceFault.Check();
  return gHostNewInstance(className);
}

REALproc LoadMethodStub(REALobject object, const char* declaration) {
  gLoadMethodFault.Check();
  return gHostLoadMethod(object, declaration);
}

void* GetPtrStub(REALmemoryBlock block) {
  gGetPtrFault.Check();
  return gHostGetPtr(block);
}

// Releases as asked, then throws: the reference is gone by the time the
// plug-in sees the exception.
void UnlockStub(REALobject object) {
  gHostUnlock(object);
  gUnlockFault.Check();
}

REALstring BuildStub(const void* bytes, int32_t length, uint32_t encoding) {
  gBuildFault.Check();
  gLastBuildLength = length;
  if (gClampBuilds && bytes && length > 0) {
    length = static_cast<int32_t>(strnlen(static_cast<const char*>(bytes), static_cast<size_t>(length)));
  }
  gLastBuiltString = gHostBuild(bytes, length, encoding);
  return gLastBuiltString;
}

bool Is(const char* name, REALHostEntry entry) { return std::strcmp(name, REALHostEntryName(entry)) == 0; }

template <class Proc>
void* Stand(void* host, Proc& keep, Proc stub) {
  keep = reinterpret_cast<Proc>(host);
  return reinterpret_cast<void*>(stub);
}

// A missing entry stays missing.
void* ProbeResolver(const char* name) {
  void* host = gHostResolver ? gHostResolver(name) : nullptr;
  if (!host || !name) return host;
  if (Is(name, REALHostEntry::PluginNewInstance)) return Stand(host, gHostNewInstance, &NewInstanceStub);
  if (Is(name, REALHostEntry::REALLoadObjectMethod)) return Stand(host, gHostLoadMethod, &LoadMethodStub);
  if (Is(name, REALHostEntry::memoryBlockGetPtr)) return Stand(host, gHostGetPtr, &GetPtrStub);
  if (Is(name, REALHostEntry::REALBuildStringWithEncoding)) return Stand(host, gHostBuild, &BuildStub);
  if (Is(name, REALHostEntry::REALUnlockObject)) return Stand(host, gHostUnlock, &UnlockStub);
  return host;
}

void StandBetween() {
  if (gResolver == &ProbeResolver) return;
  gHostResolver = gResolver;
  gResolver = &ProbeResolver;
}

EntryFault* FaultOf(const char* entry) {
  if (!entry) return nullptr;
  if (Is(entry, REALHostEntry::PluginNewInstance)) return &gNewInstanceFault;
  if (Is(entry, REALHostEntry::REALLoadObjectMethod)) return &gLoadMethodFault;
  if (Is(entry, REALHostEntry::memoryBlockGetPtr)) return &gGetPtrFault;
  if (Is(entry, REALHostEntry::REALBuildStringWithEncoding)) return &gBuildFault;
  if (Is(entry, REALHostEntry::REALUnlockObject)) return &gUnlockFault;
  return nullptr;
}

}  // namespace

void* operator new(size_t size) {
  if (FailThisNew()) throw std::bad_alloc();
  return probe_system::New(size);
}

void* operator new[](size_t size) {
  if (FailThisNew()) throw std::bad_alloc();
  return probe_system::NewArray(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (FailThisNew()) return nullptr;
  return probe_system::NothrowNew(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  if (FailThisNew()) return nullptr;
  return probe_system::NothrowNewArray(size);
}

PROBE void ProbeFailNewAt(long n) {
  gNewCalls = 0;
  gFailNewAt = n;
}

PROBE long ProbeNewCalls() { return gNewCalls; }

PROBE bool ProbeSeesStringAllocations() {
  const long before = gNewCalls;
  {
    std::string text;
    text.append("a text longer than any short string kept in place");
    asm volatile("" : : "r"(text.data()) : "memory");  // the block is used: no compiler may drop it
  }
  const bool seen = gNewCalls != before;
  gNewCalls = before;
  return seen;
}

PROBE bool ProbeThrowFromEntry(const char* entry, int kind, long nth, bool persistent) {
  EntryFault* fault = FaultOf(entry);
  if (!fault) return false;
  StandBetween();
  *fault = {.kind = kind, .nth = nth, .persistent = persistent, .calls = 0};
  return true;
}

PROBE bool ProbeWatchStringBuilds(bool clampToText) {
  StandBetween();
  gClampBuilds = clampToText;
  return true;
}

PROBE int64_t ProbeLastBuildLength() { return gLastBuildLength; }

PROBE REALstring ProbeLastBuiltString() { return gLastBuiltString; }

PROBE void ProbeRaiseException(const char* className, const char* message) { RaiseException(className, message); }

PROBE void ProbeRaise(int kind, const char* what) {
  try {
    // Ends with the try block, before any handler runs.
    struct Building {
      Building() { gProbeAllocating = true; }
      ~Building() { gProbeAllocating = false; }
    } building;
    Throw(kind, what);
  } catch (const std::exception& exception) {
    RaiseRuntimeException(exception);
  }
}

PROBE void ProbeRaiseFailingNewAt(int kind, const char* what, long n) {
  try {
    Throw(kind, what);
  } catch (const std::exception& exception) {
    ProbeFailNewAt(n);
    RaiseRuntimeException(exception);
  }
}

PROBE REALstring ProbeCString2RB(const char* text, uint32_t encoding) { return CString2RB(text, encoding); }

PROBE REALstring ProbeCString2RBWithLength(const char* text, uint64_t length, uint32_t encoding) {
  return CString2RBWithLength(text, length, encoding);
}

PROBE REALstring ProbeBuildUnicodeStringUTF16(const void* data, int64_t count) {
  return REALBuildUnicodeStringUTF16(data, count);
}

PROBE REALmemoryBlock ProbeBuildMemoryblock(const void* data, int64_t length) {
  return REALBuildMemoryblock(data, length);
}

PROBE void ProbeSetDebugging(RBBoolean on) { setDebugging(on); }
