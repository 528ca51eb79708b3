// Every host entry the plug-in calls, reached through a thin wrapper named
// after it with the host's own signature, so the rest of the plug-in calls
// the host as if it were linked against it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "plugin_sdk.h"

// The host's resolver, stored by REALPluginMain; nil until then and after a
// nil resolver. It lives until the library is unloaded.
extern REALResolver gResolver;

// One slot per entry, filled on the first non-nil answer of the resolver. A
// nil answer is not kept, so the host is asked again next time. The host calls
// the plug-in from one thread, so the slots need no synchronisation.
template <REALHostEntry Entry, class Proc = typename REALHostEntryShape<Entry>::Proc>
struct HostEntry;

template <REALHostEntry Entry, class R, class... A>
struct HostEntry<Entry, R (*)(A...)> {
  using Proc = R (*)(A...);

  // Asked at each call and not kept, for the entries used once.
  static Proc LookUp() { return REALResolveEntry<Entry>(gResolver); }

  static Proc Resolve() {
    static Proc slot = nullptr;
    if (!slot) slot = LookUp();
    return slot;
  }

  // A missing entry does nothing and gives nil, false or 0.
  static R Call(A... args) {
    Proc proc = Resolve();
    if constexpr (std::is_void_v<R>) {
      if (proc) proc(args...);
    } else {
      return proc ? proc(args...) : R{};
    }
  }
};

// PluginNewInstanceEntry and so on, one for each entry of the list.
#define QUARVELIND_HOST_ENTRY_SLOT(name, result, parameters) using name##Entry = HostEntry<REALHostEntry::name>;
REAL_HOST_ENTRIES(QUARVELIND_HOST_ENTRY_SLOT)
#undef QUARVELIND_HOST_ENTRY_SLOT

inline RBBoolean REALinRuntime() { return REALinRuntimeEntry::Call(); }
inline void REALRegisterClass(REALclassDefinition* c) { PluginRegisterClassEntry::Call(c); }
inline void REALRegisterModule(REALmoduleDefinition* m) { PluginRegisterModuleEntry::Call(m); }
inline void REALRegisterMethod(REALmethodDefinition* m) { PluginRegisterMethodEntry::Call(m); }
inline REALobject REALnewInstance(const char* className) { return PluginNewInstanceEntry::Call(className); }
inline void REALUnlockObject(REALobject o) { REALUnlockObjectEntry::Call(o); }
inline void REALUnlockString(REALstring s) { REALUnlockStringEntry::Call(s); }
inline void REALRaiseException(REALobject e) { RuntimeRaiseExceptionEntry::Call(e); }
inline RBBoolean REALSetPropValueString(REALobject o, const char* prop, REALstring v) {
  return REALSetPropValueStringEntry::Call(o, prop, v);
}
inline RBBoolean REALSetPropValueInteger(REALobject o, const char* prop, RBInteger v) {
  return REALSetPropValueIntegerEntry::Call(o, prop, v);
}
inline REALobject REALCallFunctionWithExceptionHandler(REALGuardedProc f, void* data) {
  return PluginCallFunctionWithExceptionHandlerEntry::Call(f, data);
}
inline REALproc REALLoadObjectMethod(REALobject o, const char* declaration) {
  return REALLoadObjectMethodEntry::Call(o, declaration);
}
inline int64_t REALMemoryBlockGetSize(REALmemoryBlock b) { return memoryBlockGetSizeEntry::Call(b); }
inline void* REALMemoryBlockGetPtr(REALmemoryBlock b) { return memoryBlockGetPtrEntry::Call(b); }
inline REALstring originalREALBuildString(const void* bytes, int32_t length) {
  return REALBuildStringEntry::Call(bytes, length);
}
inline REALstring REALBuildStringWithEncoding(const void* bytes, int32_t length, uint32_t encoding) {
  return REALBuildStringWithEncodingEntry::Call(bytes, length, encoding);
}
inline void REALSetStringEncoding(REALstring s, uint32_t encoding) { REALSetStringEncodingEntry::Call(s, encoding); }
inline REALstring REALConvertString(REALstring s, uint32_t encoding) { return REALConvertStringEntry::Call(s, encoding); }
