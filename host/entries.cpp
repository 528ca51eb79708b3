// The host functions the plug-in resolves by name, and the resolver itself.
// Each entry finds the live host; none trusts a handle it did not make.
#include <cstring>
#include <utility>

#include "host_internal.h"

namespace xhost::detail {

namespace {

// A real host dereferences the handle it is given: nil crashes it. Here the
// call is recorded against the plug-in and answered as a no-op.
bool NilHandle(Host::Impl* host, const void* handle, const char* entry, const char* what) {
  // Only nil is caught here. Any other handle passes, live or not, so the caller still has to
  // leave the lookup to the host call that follows.
  if (handle) return false;
  host->misuses.push_back(std::string(entry) + ": given a nil " + what);
  return true;
}

double GetRBVersion() {
  Host::Impl* host = CurrentImpl();
  // 0.0 covers both no live host and no version set. In the second case Resolve does not give out
  // this entry in the first place.
  return host && host->settings.version ? *host->settings.version : 0.0;
}

void RegisterPluginVersion(uint32_t version) {
  if (Host::Impl* host = CurrentImpl()) host->pluginVersion = version;
}

RBBoolean InRuntime() {
  Host::Impl* host = CurrentImpl();
  // The setting has three states. Unset and false both answer 0 here, but only unset makes Resolve
  // withhold the name.
  return host && host->settings.inRuntime && *host->settings.inRuntime ? 1 : 0;
}

// The host stores the plug-in's pointer and copies nothing, so a later change to the record shows
// in every lookup. Records stay in the order they came, and findClass takes the first of a name,
// so a second class with the same name is never found by it.
void RegisterClass(REALclassDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  KeepForever(record);
  // Writes into the plug-in's own record how many bytes the host's header takes in front of each
  // instance's data.
  record->forSystemUse = kREALObjectHeaderSize;
  host->classes.push_back(record);
}

void RegisterModule(REALmoduleDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  KeepForever(record);
  host->modules.push_back(record);
}

// Takes a single record, not a table, so the lookups pass each one on as a table with a count of
// 1.
void RegisterMethod(REALmethodDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  KeepForever(record);
  host->globalMethods.push_back(record);
}

REALobject NewInstance(const char* className) {
  Host::Impl* host = CurrentImpl();
  if (!host || !className) return nullptr;
  // The false marks the request as the plug-in's, not one made through the host's own API.
  return host->newInstance(className, false);
}

void UnlockObject(REALobject object) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, "REALUnlockObject", "object")) return;
  // The entry's name goes along so that a fault recorded for this handle can say which call it
  // came from.
  host->releaseObject(object, "REALUnlockObject");
}

void UnlockString(REALstring string) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, string, "REALUnlockString", "string")) return;
  host->releaseString(string, "REALUnlockString");
}

void RaiseException(REALobject exception) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, exception, "RuntimeRaiseException", "exception")) return;
  // The pending exception would be lost without a word: the plug-in raised
  // twice before returning to host code.
  if (host->pending && host->pending != exception) {
    // Both handles are looked up in the map directly, because findObject would record a fault for
    // one that is not live. If either is missing there is nothing to describe and no note is made.
    auto raised = host->objects.find(reinterpret_cast<uintptr_t>(exception));
    auto pending = host->objects.find(reinterpret_cast<uintptr_t>(host->pending));
    if (raised != host->objects.end() && pending != host->objects.end())
      host->misuses.push_back("RuntimeRaiseException: " + host->describe(raised->second) + " raised while " +
                              host->describe(pending->second) + " was pending");
  }
  // Runs whether or not a misuse was noted: the note does not stop the second exception from being
  // raised.
  host->raise(exception);
}

RBBoolean SetPropValueString(REALobject object, const char* property, REALstring value) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, "REALSetPropValueString", "object")) return 0;
  // The plug-in sees the same 0 for a refused property, a nil object and no live host; only the
  // nil leaves a misuse behind here.
  return host->setMessage(object, property, value) ? 1 : 0;
}

RBBoolean SetPropValueInteger(REALobject object, const char* property, RBInteger value) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, "REALSetPropValueInteger", "object")) return 0;
  return host->setErrorNumber(object, property, value) ? 1 : 0;
}

REALobject CallWithExceptionHandler(REALGuardedProc function, void* data) {
  Host::Impl* host = CurrentImpl();
  if (!host || !function) return nullptr;
  // An exception that was already pending is set aside, so that what is pending after the call
  // came from the function alone. If A was pending and the function raises B, the caller gets B
  // and A is pending again afterwards.
  REALobject aside = std::exchange(host->pending, nullptr);
  function(data);
  // Has to come before the restore below, or the earlier exception would be taken for one raised
  // by the function. The reference passes to the caller.
  REALobject caught = host->takePending();
  host->pending = aside;
  return caught;
}

REALproc LoadObjectMethod(REALobject object, const char* declaration) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, "REALLoadObjectMethod", "object")) return nullptr;
  return host->loadObjectMethod(object, declaration);
}

int64_t MemoryBlockGetSize(REALmemoryBlock block) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, block, "memoryBlockGetSize", "MemoryBlock")) return 0;
  Object* object = host->findObject(block, "memoryBlockGetSize");
  // A handle that is not live and a live object of another class both answer 0, so 0 does not
  // prove that the block is empty.
  return object && object->builtin == Builtin::MemoryBlock ? object->size : 0;
}

void* MemoryBlockGetPtr(REALmemoryBlock block) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, block, "memoryBlockGetPtr", "MemoryBlock")) return nullptr;
  Object* object = host->findObject(block, "memoryBlockGetPtr");
  // A block exists as an object before its constructor has run, and until then it has no bytes to
  // point at.
  if (!object || object->builtin != Builtin::MemoryBlock || !object->constructed) return nullptr;
  // This setting makes even a constructed block answer nil. The size entry does not look at it, so
  // a plug-in can meet a block with a size but no pointer.
  return host->settings.memoryBlockNoPointer ? nullptr : object->bytes;
}

REALstring BuildStringWithEncoding(const void* bytes, int32_t length, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  // Nil bytes with length 0 are accepted and make an empty string. A negative length has to be
  // turned away before the cast to size_t, where -1 would become the largest size there is.
  if (!host || length < 0 || (!bytes && length > 0)) return nullptr;
  return host->newString(std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(length)), encoding);
}

REALstring BuildString(const void* bytes, int32_t length) {
  return BuildStringWithEncoding(bytes, length, kREALTextEncodingUnknown);
}

void SetStringEncoding(REALstring string, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, string, "REALSetStringEncoding", "string")) return;
  // Only the encoding tag changes; the stored bytes stay as they are.
  if (String* s = host->findString(string, "REALSetStringEncoding")) s->encoding = encoding;
}

// Nil converts to nil: the plug-in hands over what a build gave, nil included.
REALstring ConvertString(REALstring string, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  return host ? host->convertString(string, encoding) : nullptr;
}

// Each entry with the shape the plug-in casts it to.
template <class Shape>
void* Entry(Shape function) {
  // Because callers name Shape themselves, the compiler checks the function against the type the
  // plug-in calls it through. A wrong parameter then fails to compile instead of vanishing in the
  // cast.
  return reinterpret_cast<void*>(function);
}

struct Named {
  const char* name;
  void* address;
};

// Names are compared exactly, letter case included, so "memoryBlockGetSize" needs its small first
// letter. A new host function is out of the plug-in's reach until it has a row here.
const Named kEntries[] = {
    {"REALGetRBVersion", Entry<REALGetRBVersionProc>(GetRBVersion)},
    {"RegisterPluginVersion", Entry<RegisterPluginVersionProc>(RegisterPluginVersion)},
    {"REALinRuntime", Entry<REALinRuntimeProc>(InRuntime)},
    {"PluginRegisterClass", Entry<PluginRegisterClassProc>(RegisterClass)},
    {"PluginRegisterModule", Entry<PluginRegisterModuleProc>(RegisterModule)},
    {"PluginRegisterMethod", Entry<PluginRegisterMethodProc>(RegisterMethod)},
    {"PluginNewInstance", Entry<PluginNewInstanceProc>(NewInstance)},
    {"REALUnlockObject", Entry<REALUnlockObjectProc>(UnlockObject)},
    {"REALUnlockString", Entry<REALUnlockStringProc>(UnlockString)},
    {"RuntimeRaiseException", Entry<RuntimeRaiseExceptionProc>(RaiseException)},
    {"REALSetPropValueString", Entry<REALSetPropValueStringProc>(SetPropValueString)},
    {"REALSetPropValueInteger", Entry<REALSetPropValueIntegerProc>(SetPropValueInteger)},
    {"PluginCallFunctionWithExceptionHandler",
     Entry<PluginCallFunctionWithExceptionHandlerProc>(CallWithExceptionHandler)},
    {"REALLoadObjectMethod", Entry<REALLoadObjectMethodProc>(LoadObjectMethod)},
    {"memoryBlockGetSize", Entry<memoryBlockGetSizeProc>(MemoryBlockGetSize)},
    {"memoryBlockGetPtr", Entry<memoryBlockGetPtrProc>(MemoryBlockGetPtr)},
    {"REALBuildString", Entry<REALBuildStringProc>(BuildString)},
    {"REALBuildStringWithEncoding", Entry<REALBuildStringWithEncodingProc>(BuildStringWithEncoding)},
    {"REALSetStringEncoding", Entry<REALSetStringEncodingProc>(SetStringEncoding)},
    {"REALConvertString", Entry<REALConvertStringProc>(ConvertString)},
};

}  // namespace

// Sits outside the unnamed namespace because another unit hands out its address. It is not in
// kEntries, so Resolve cannot find it by name.
void MemoryBlockConstructor(REALmemoryBlock block, RBInteger bytes) {
  if (Host::Impl* host = CurrentImpl()) host->constructBlock(block, bytes);
}

void* Resolve(const char* name) {
  Host::Impl* host = CurrentImpl();
  if (!host || !name) return nullptr;
  // Recorded before any test, so the list also holds the names that are answered with nil, and a
  // name asked for twice is in it twice.
  host->resolvedNames.emplace_back(name);
  const Settings& settings = host->settings;
  // Checked ahead of the table, so a name listed as missing is withheld even though the host has
  // the function.
  if (settings.missing.contains(std::string_view(name))) return nullptr;
  // An unset version stands for a host without the entry at all, so the name itself is withheld. A
  // version set to 0.0 still resolves.
  if (!settings.version && std::strcmp(name, "REALGetRBVersion") == 0) return nullptr;
  if (!settings.inRuntime && std::strcmp(name, "REALinRuntime") == 0) return nullptr;
  for (const Named& entry : kEntries)
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

}  // namespace xhost::detail
