// The host functions the plug-in resolves by name, and the resolver itself.
// Each entry finds the live host; none trusts a handle it did not make.
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "host_internal.h"

namespace xhost::detail {

namespace {

// Answers the calls a loaded plug-in makes back into the host. Resolve looks a name up in kEntries
// and hands out the address of an Answering::Call wrapper; that wrapper first gives throwIfAsked
// its chance to throw, then passes control to the function in answers. Those functions hold no
// state: they fetch the live Host::Impl through CurrentImpl at the time of the call and read or
// change its settings, registrations, heap, pending exception and misuse list there. With no live
// Host they do nothing or answer zero or null.
const char* Name(REALHostEntry entry) { return REALHostEntryName(entry); }

// A real host dereferences the handle it is given: nil crashes it. Here the
// call is recorded against the plug-in and answered as a no-op.
bool NilHandle(Host::Impl* host, const void* handle, REALHostEntry entry, const char* what) {
  // Only null is caught here. A handle that is not null but no longer live passes, and is left to
  // lookups such as findObject, which go by address and record the fault.
  if (handle) return false;
  host->misuses.push_back(std::string(Name(entry)) + ": given a nil " + what);
  return true;
}

// The host's answer to each entry, under the entry's own name.
namespace answers {

double REALGetRBVersion() {
  Host::Impl* host = CurrentImpl();
  // With no version set, Resolve already refuses this entry's name, so the 0.0 mainly covers a
  // call made while no Host is live.
  return host && host->settings.version ? *host->settings.version : 0.0;
}

void RegisterPluginVersion(uint32_t version) {
  if (Host::Impl* host = CurrentImpl()) host->pluginVersion = version;
}

RBBoolean REALinRuntime() {
  Host::Impl* host = CurrentImpl();
  // Tests the optional first and then its value: unset and false both answer 0.
  return host && host->settings.inRuntime && *host->settings.inRuntime ? 1 : 0;
}

void PluginRegisterClass(REALclassDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  // Writes into the plug-in's own record the size of the header in front of each instance's data,
  // which ObjectHeader is asserted to match.
  record->forSystemUse = kREALObjectHeaderSize;
  // Keeps the pointer, not a copy, so the record must stay valid until the library is unloaded.
  // Duplicates are not filtered: a class registered twice is listed twice, and findClass gives the
  // first.
  host->classes.push_back(record);
}

void PluginRegisterModule(REALmoduleDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  host->modules.push_back(record);
}

void PluginRegisterMethod(REALmethodDefinition* record) {
  Host::Impl* host = CurrentImpl();
  if (!host || !record) return;
  host->globalMethods.push_back(record);
}

REALobject PluginNewInstance(const char* className) {
  Host::Impl* host = CurrentImpl();
  if (!host || !className) return nullptr;
  // The false tells newInstance that the request comes from the plug-in and not from the host's
  // own API.
  return host->newInstance(className, false);
}

void REALUnlockObject(REALobject object) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, REALHostEntry::REALUnlockObject, "object")) return;
  host->releaseObject(object, Name(REALHostEntry::REALUnlockObject));
}

void REALUnlockString(REALstring string) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, string, REALHostEntry::REALUnlockString, "string")) return;
  host->releaseString(string, Name(REALHostEntry::REALUnlockString));
}

void RuntimeRaiseException(REALobject exception) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, exception, REALHostEntry::RuntimeRaiseException, "exception")) return;
  // The pending exception would be lost without a word: the plug-in raised
  // twice before returning to host code.
  if (host->pending && host->pending != exception) {
    // Looks both handles up by address without dereferencing them, since either may be dead;
    // describe needs the live records, so the misuse is noted only when both are found. Raising
    // the same object again is not noted, and raise is called in every one of these cases.
    auto raised = host->objects.find(reinterpret_cast<uintptr_t>(exception));
    auto pending = host->objects.find(reinterpret_cast<uintptr_t>(host->pending));
    if (raised != host->objects.end() && pending != host->objects.end())
      host->misuses.push_back(std::string(Name(REALHostEntry::RuntimeRaiseException)) + ": " + host->describe(raised->second) + " raised while " +
                              host->describe(pending->second) + " was pending");
  }
  host->raise(exception);
}

RBBoolean REALSetPropValueString(REALobject object, const char* property, REALstring value) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, REALHostEntry::REALSetPropValueString, "object")) return 0;
  return host->setMessage(object, property, value) ? 1 : 0;
}

RBBoolean REALSetPropValueInteger(REALobject object, const char* property, RBInteger value) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, REALHostEntry::REALSetPropValueInteger, "object")) return 0;
  return host->setErrorNumber(object, property, value) ? 1 : 0;
}

REALobject PluginCallFunctionWithExceptionHandler(REALGuardedProc function, void* data) {
  Host::Impl* host = CurrentImpl();
  if (!host || !function) return nullptr;
  // Sets aside an exception that was already pending, so that what is found after the call can
  // only have been raised during it. If A was pending and function raises B, the caller gets B and
  // A is pending again afterwards.
  REALobject aside = std::exchange(host->pending, nullptr);
  function(data);
  // The reference passes to the plug-in, which must release it. Null means that function raised
  // nothing.
  REALobject caught = host->takePending();
  host->pending = aside;
  return caught;
}

REALproc REALLoadObjectMethod(REALobject object, const char* declaration) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, object, REALHostEntry::REALLoadObjectMethod, "object")) return nullptr;
  return host->loadObjectMethod(object, declaration);
}

int64_t memoryBlockGetSize(REALmemoryBlock block) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, block, REALHostEntry::memoryBlockGetSize, "MemoryBlock")) return 0;
  Object* object = host->findObject(block, Name(REALHostEntry::memoryBlockGetSize));
  // An object of another kind answers 0, the same as an empty block, so the size alone doesn't
  // tell the two apart.
  return object && object->builtin == Builtin::MemoryBlock ? object->size : 0;
}

void* memoryBlockGetPtr(REALmemoryBlock block) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, block, REALHostEntry::memoryBlockGetPtr, "MemoryBlock")) return nullptr;
  Object* object = host->findObject(block, Name(REALHostEntry::memoryBlockGetPtr));
  // A MemoryBlock exists before its constructor has run; until then it has no bytes to point at.
  if (!object || object->builtin != Builtin::MemoryBlock || !object->constructed) return nullptr;
  return host->settings.memoryBlockNoPointer ? nullptr : object->bytes;
}

REALstring REALBuildStringWithEncoding(const void* bytes, int32_t length, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  // The sign is checked before the cast to size_t, where -1 would turn into a huge length. Null
  // bytes with length 0 are accepted and build an empty string.
  if (!host || length < 0 || (!bytes && length > 0)) return nullptr;
  return host->newString(std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(length)), encoding);
}

REALstring REALBuildString(const void* bytes, int32_t length) {
  // Calls the answer directly and not through its wrapper, so a throwFrom rule naming
  // REALBuildStringWithEncoding neither fires nor counts here.
  return REALBuildStringWithEncoding(bytes, length, kREALTextEncodingUnknown);
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  if (!host || NilHandle(host, string, REALHostEntry::REALSetStringEncoding, "string")) return;
  // Changes only the encoding recorded for the string; the bytes stay as they are.
  // REALConvertString is the entry that goes through a conversion.
  if (String* s = host->findString(string, Name(REALHostEntry::REALSetStringEncoding))) s->encoding = encoding;
}

// Nil converts to nil: the plug-in hands over what a build gave, nil included.
REALstring REALConvertString(REALstring string, uint32_t encoding) {
  Host::Impl* host = CurrentImpl();
  return host ? host->convertString(string, encoding) : nullptr;
}

}  // namespace answers

// Every entry the list names, each answered by the function of its name in
// answers, which must have the entry's exact shape. Before answering, an
// entry the settings name throws instead, as a host's own C++ code can.
template <REALHostEntry Entry, class Proc = typename REALHostEntryShape<Entry>::Proc>
struct Answering;

// Takes the entry's function pointer type apart into result and parameters, so that Call can be
// declared with the same shape and stand in for the entry.
template <REALHostEntry Entry, class R, class... A>
struct Answering<Entry, R (*)(A...)> {
  // Answer is a template argument of exactly this type, so a function in answers whose signature
  // differs from the entry's shape fails to compile.
  template <R (*Answer)(A...)>
  static R Call(A... args) {
    // Runs before the answer, so a call that throws has changed nothing but the rule's call
    // counter.
    if (Host::Impl* host = CurrentImpl()) host->throwIfAsked(Name(Entry));
    return Answer(args...);
  }
};

struct Named {
  const char* name;
  void* address;
};

// For REALUnlockObject this yields the pair "REALUnlockObject" and the address of the wrapper
// around answers::REALUnlockObject. An entry added to the list without a function of that name in
// answers does not compile.
#define XHOST_ANSWER(name, result, parameters) \
  {#name, reinterpret_cast<void*>(&Answering<REALHostEntry::name>::Call<answers::name>)},
const Named kEntries[] = {REAL_HOST_ENTRIES(XHOST_ANSWER)};
#undef XHOST_ANSWER

}  // namespace

// Lies outside the unnamed namespace because other units need its address. It is not wrapped in
// Answering, so throwFrom has no effect on it.
void MemoryBlockConstructor(REALmemoryBlock block, RBInteger bytes) {
  if (Host::Impl* host = CurrentImpl()) host->constructBlock(block, bytes);
}

void* Resolve(const char* name) {
  Host::Impl* host = CurrentImpl();
  if (!host || !name) return nullptr;
  // Recorded before any refusal, so resolvedNames also holds names that got null, in the order
  // asked and with repeats.
  host->resolvedNames.emplace_back(name);
  const Settings& settings = host->settings;
  if (settings.missing.contains(std::string_view(name))) return nullptr;
  // A host without a version is shown by the entry being absent, not by an answer of 0.0; the same
  // goes for inRuntime below.
  if (!settings.version && std::strcmp(name, Name(REALHostEntry::REALGetRBVersion)) == 0) return nullptr;
  if (!settings.inRuntime && std::strcmp(name, Name(REALHostEntry::REALinRuntime)) == 0) return nullptr;
  // The comparison is exact, letter case included. An unknown name falls through to null.
  for (const Named& entry : kEntries)
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

}  // namespace xhost::detail

namespace xhost {

void Host::Impl::throwIfAsked(const char* entry) {
  const ThrowFrom& rule = settings.throwFrom;
  if (rule.entry.empty() || rule.entry != entry) return;
  // Counts only calls of the entry the rule names, starting from 1. With nth 3, calls 1 and 2 pass
  // and call 3 throws; call 4 throws only if the rule is persistent.
  const long call = ++throwingEntryCalls;
  if (call != rule.at.nth && !(rule.at.persistent && call > rule.at.nth)) return;
  switch (rule.thrown) {
    case Thrown::BadAlloc: throw std::bad_alloc();
    case Thrown::RuntimeError: throw std::runtime_error(kThrownMessage);
    case Thrown::NotStandard: throw kThrownNumber;
  }
}

}  // namespace xhost
