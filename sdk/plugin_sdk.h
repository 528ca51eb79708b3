// The contract between a Xojo plug-in and the host that loads it: the
// definition records a plug-in hands over, the handles it is given, the
// shapes of the host entries it resolves by name, and the flag bits and
// encoding codes both sides agree on. The plug-in and the emulated host both
// include this file, so a layout fact pinned here holds for both.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// ---------------------------------------------------------------------------
// Handles. The host owns what lies behind them; the plug-in only passes them.
struct REALobjectStruct;
struct REALstringStruct;
using REALobject = REALobjectStruct*;
using REALstring = REALstringStruct*;
using REALmemoryBlock = REALobjectStruct*;  // a "MemoryBlock" instance

using RBBoolean = uint8_t;  // the host's one-byte Boolean
using RBInteger = int64_t;  // the host's Integer on a 64-bit host

// A registered function of any shape; the declaration string tells its real one.
using REALproc = void (*)();

// The resolver handed to REALPluginMain: entry name to address, or nil.
using REALResolver = void* (*)(const char* entryName);

// ---------------------------------------------------------------------------
// Definition records, field by field in the order the host reads them. Every
// field defaults to nil or 0, so a record names only the fields it sets.

struct REALattribute {
  const char* name{};
  const char* value{};
};

struct REALmethodDefinition {
  REALproc function{};
  REALproc setterFunction{};  // second function slot, unused by geometry classes
  const char* declaration{};
  uint32_t mFlags{};
  uint64_t attributeCount{};
  REALattribute* attributes{};
};

struct REALproperty {
  const char* group{};
  const char* name{};
  const char* type{};
  uint32_t flags{};
  REALproc getter{};  // kREALDirectAccess: the host reads the field itself
  REALproc setter{};  // nil for a read-only property
  int64_t param{};    // with direct access, the low 32 bits are the field offset
  REALproc editor{};
  uint64_t enumCount{};
  const char** enumEntries{};
  uint64_t attributeCount{};
  REALattribute* attributes{};
};

struct REALconstant {
  const char* declaration{};
  const char* reserved1{};
  const char* reserved2{};
  uint64_t attributeCount{};
  REALattribute* attributes{};
};

struct REALevent {
  const char* declaration{};
  int64_t forSystemUse{};
  uint64_t attributeCount{};
  REALattribute* attributes{};
};

struct REALeventInstance {
  const char* name{};
  REALproc implementation{};
};

struct REALdelegate {
  const char* name{};
  const char* declaration{};
  uint32_t flags{};
};

struct REALenum {
  const char* name{};
  const char* type{};
  uint32_t flags{};  // the third field: module member defaults look at it
  const char** fields{};
  uint64_t fieldCount{};
};

struct REALstructure {
  const char* name{};
  const char** fields{};
  uint64_t fieldCount{};
  uint32_t flags{};
};

struct REALclassDefinition {
  uint32_t version{};
  const char* name{};
  const char* superName{};
  int64_t dataSize{};
  int64_t forSystemUse{};  // 0 in the record; the host writes the data offset
  REALproc constructor{};  // class-level constructor, nil here
  REALproc destructor{};   // class-level destructor, nil here
  REALproperty* properties{};
  uint64_t propertyCount{};
  REALmethodDefinition* methods{};
  uint64_t methodCount{};
  REALevent* events{};
  uint64_t eventCount{};
  REALeventInstance* eventInstances{};
  uint64_t eventInstanceCount{};
  const char* interfaces{};
  REALattribute* attributes{};
  uint64_t attributeCount{};
  REALconstant* constants{};
  uint64_t constantCount{};
  uint32_t mFlags{};
  REALproperty* sharedProperties{};
  uint64_t sharedPropertyCount{};
  REALmethodDefinition* sharedMethods{};
  uint64_t sharedMethodCount{};
  REALdelegate* delegates{};
  uint64_t delegateCount{};
  REALenum* enums{};
  uint64_t enumCount{};
};

struct REALmoduleDefinition {
  uint32_t version{};
  const char* name{};
  REALmethodDefinition* methods{};
  uint64_t methodCount{};
  REALconstant* constants{};
  uint64_t constantCount{};
  REALproperty* properties{};
  uint64_t propertyCount{};
  REALstructure* structures{};
  uint64_t structureCount{};
  REALenum* enums{};
  uint64_t enumCount{};
  REALattribute* attributes{};
  uint64_t attributeCount{};
  REALdelegate* delegates{};
  uint64_t delegateCount{};
  int64_t reserved[8]{};
  uint32_t flags{};
  int64_t reserved2[2]{};
};

// The layout facts both sides rely on.
static_assert(sizeof(void*) == 8, "a 64-bit host is assumed");
static_assert(sizeof(REALattribute) == 16);
static_assert(sizeof(REALmethodDefinition) == 48);
static_assert(offsetof(REALmethodDefinition, mFlags) == 24);
static_assert(sizeof(REALproperty) == 96);
static_assert(offsetof(REALproperty, param) == 48);
static_assert(sizeof(REALconstant) == 40);
static_assert(sizeof(REALevent) == 32);
static_assert(offsetof(REALenum, flags) == 16);
static_assert(offsetof(REALclassDefinition, dataSize) == 24);
static_assert(offsetof(REALclassDefinition, forSystemUse) == 32);
static_assert(offsetof(REALclassDefinition, properties) == 56);
static_assert(offsetof(REALclassDefinition, attributes) == 128);
static_assert(offsetof(REALclassDefinition, mFlags) == 160);
static_assert(offsetof(REALclassDefinition, enumCount) == 224);
static_assert(sizeof(REALclassDefinition) == 232);
static_assert(offsetof(REALmoduleDefinition, flags) == 192);
static_assert(sizeof(REALmoduleDefinition) == 216);

// ---------------------------------------------------------------------------
// Versions and layout constants.

// The definition version the records are written with.
inline constexpr uint32_t kCurrentREALControlVersion = 15;

// Instance data lies this far behind the object handle on a 64-bit host.
inline constexpr int64_t kREALObjectHeaderSize = 48;

// A property getter or setter of all ones: the host accesses the field itself.
inline const REALproc kREALDirectAccess = reinterpret_cast<REALproc>(~uintptr_t{0});

// ---------------------------------------------------------------------------
// Flag bits of classes, modules, methods and properties.
inline constexpr uint32_t kREALConsoleSafe = 0x4;
inline constexpr uint32_t kREALConsoleSafetyMask = 0x70C;  // 0x4 with 0x8, 0x100, 0x200, 0x400
inline constexpr uint32_t kREALLegacyConsoleMask = 0x708;
inline constexpr uint32_t kREALLegacyConsoleBits = 0x308;  // replaced by 0x4 below 2020.02
inline constexpr uint32_t kREALLegacyConsoleClear = 0x30C;
inline constexpr uint32_t kREALConsoleSafeAlias = 0x40000;  // no host is given this bit
inline constexpr uint32_t kREALModuleMemberMask = 0xF0;
inline constexpr uint32_t kREALModuleMethod = 0x10;
inline constexpr uint32_t kREALModuleProperty = 0x20;
inline constexpr uint32_t kREALModuleMemberDefault = 0x40;

// ---------------------------------------------------------------------------
// Host text encoding codes.
inline constexpr uint32_t kREALTextEncodingMacRoman = 0;
inline constexpr uint32_t kREALTextEncodingUTF16 = 0x100;
inline constexpr uint32_t kREALTextEncodingISOLatin1 = 0x201;
inline constexpr uint32_t kREALTextEncodingWindowsLatin1 = 0x500;
inline constexpr uint32_t kREALTextEncodingASCII = 0x600;
inline constexpr uint32_t kREALTextEncodingUnknown = 0xFFFF;
inline constexpr uint32_t kREALTextEncodingUTF8 = 0x08000100;
inline constexpr uint32_t kREALTextEncodingUTF32 = 0x0C000100;

// ---------------------------------------------------------------------------
// The host entries, each once: its resolver name, its result and its
// parameters. `REAL_HOST_ENTRIES(X)` calls X(name, result, parameters) for
// each, in the order a host's table lists them; the shapes below, the
// plug-in's slots and the emulated host's table are all made from it, so a
// name misspelt on either side does not compile.
using REALGuardedProc = void (*)(void* data);

#define REAL_HOST_ENTRIES(X)                                                                 \
  X(REALGetRBVersion, double, ())                                                            \
  X(RegisterPluginVersion, void, (uint32_t version))                                         \
  X(REALinRuntime, RBBoolean, ())                                                            \
  X(PluginRegisterClass, void, (REALclassDefinition * record))                              \
  X(PluginRegisterModule, void, (REALmoduleDefinition * record))                            \
  X(PluginRegisterMethod, void, (REALmethodDefinition * record))                            \
  X(PluginNewInstance, REALobject, (const char* className))                                 \
  X(REALUnlockObject, void, (REALobject object))                                             \
  X(REALUnlockString, void, (REALstring string))                                             \
  X(RuntimeRaiseException, void, (REALobject exception))                                     \
  X(REALSetPropValueString, RBBoolean, (REALobject object, const char* property, REALstring value)) \
  X(REALSetPropValueInteger, RBBoolean, (REALobject object, const char* property, RBInteger value)) \
  X(PluginCallFunctionWithExceptionHandler, REALobject, (REALGuardedProc function, void* data)) \
  X(REALLoadObjectMethod, REALproc, (REALobject object, const char* declaration))            \
  X(memoryBlockGetSize, int64_t, (REALmemoryBlock block))                                    \
  X(memoryBlockGetPtr, void*, (REALmemoryBlock block))                                       \
  X(REALBuildString, REALstring, (const void* bytes, int32_t length))                        \
  X(REALBuildStringWithEncoding, REALstring, (const void* bytes, int32_t length, uint32_t encoding)) \
  X(REALSetStringEncoding, void, (REALstring string, uint32_t encoding))                     \
  X(REALConvertString, REALstring, (REALstring string, uint32_t encoding))

// The shape of each entry, as <name>Proc: REALGetRBVersionProc and so on.
#define REAL_HOST_ENTRY_SHAPE(name, result, parameters) using name##Proc = result(*) parameters;
REAL_HOST_ENTRIES(REAL_HOST_ENTRY_SHAPE)
#undef REAL_HOST_ENTRY_SHAPE

// Every entry name, in the order of the list: what a host answers.
#define REAL_HOST_ENTRY_NAME(name, result, parameters) #name,
inline constexpr const char* kHostEntryNames[] = {REAL_HOST_ENTRIES(REAL_HOST_ENTRY_NAME)};
#undef REAL_HOST_ENTRY_NAME

// "Constructor(bytes as Integer)" of a "MemoryBlock", as REALLoadObjectMethod answers it.
using MemoryBlockConstructorProc = void (*)(REALmemoryBlock, RBInteger bytes);

// The plug-in's one export.
using REALPluginMainProc = void (*)(REALResolver);

}  // extern "C"

// Each host entry by name, as a type: REALHostEntry::PluginNewInstance. Its
// resolver name and shape are Shape<entry>::name and ::Proc.
#define REAL_HOST_ENTRY_ENUMERATOR(name, result, parameters) name,
enum class REALHostEntry : size_t { REAL_HOST_ENTRIES(REAL_HOST_ENTRY_ENUMERATOR) };
#undef REAL_HOST_ENTRY_ENUMERATOR

constexpr const char* REALHostEntryName(REALHostEntry entry) { return kHostEntryNames[size_t(entry)]; }

template <REALHostEntry Entry>
struct REALHostEntryShape;
#define REAL_HOST_ENTRY_TRAITS(entry, result, parameters)                  \
  template <>                                                              \
  struct REALHostEntryShape<REALHostEntry::entry> {                        \
    using Proc = entry##Proc;                                              \
    static constexpr const char* name = REALHostEntryName(REALHostEntry::entry); \
  };
REAL_HOST_ENTRIES(REAL_HOST_ENTRY_TRAITS)
#undef REAL_HOST_ENTRY_TRAITS

// An entry's address from a resolver, with its shape; nil when there is none.
template <REALHostEntry Entry>
typename REALHostEntryShape<Entry>::Proc REALResolveEntry(REALResolver resolver) {
  using Proc = typename REALHostEntryShape<Entry>::Proc;
  return resolver ? reinterpret_cast<Proc>(resolver(REALHostEntryShape<Entry>::name)) : nullptr;
}

// A registered function as a record's function slot holds it; its declaration
// tells the host the real shape.
template <class F>
REALproc AsREALproc(F* function) {
  return reinterpret_cast<REALproc>(function);
}
