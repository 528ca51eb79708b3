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
// Shapes of the host entries, by resolver name.
using REALGetRBVersionProc = double (*)();                                  // "REALGetRBVersion"
using RegisterPluginVersionProc = void (*)(uint32_t);                       // "RegisterPluginVersion"
using REALinRuntimeProc = RBBoolean (*)();                                  // "REALinRuntime"
using PluginRegisterClassProc = void (*)(REALclassDefinition*);             // "PluginRegisterClass"
using PluginRegisterModuleProc = void (*)(REALmoduleDefinition*);           // "PluginRegisterModule"
using PluginRegisterMethodProc = void (*)(REALmethodDefinition*);           // "PluginRegisterMethod"
using PluginNewInstanceProc = REALobject (*)(const char* className);       // "PluginNewInstance"
using REALUnlockObjectProc = void (*)(REALobject);                          // "REALUnlockObject"
using REALUnlockStringProc = void (*)(REALstring);                          // "REALUnlockString"
using RuntimeRaiseExceptionProc = void (*)(REALobject);                     // "RuntimeRaiseException"
using REALSetPropValueStringProc = RBBoolean (*)(REALobject, const char*, REALstring);   // "REALSetPropValueString"
using REALSetPropValueIntegerProc = RBBoolean (*)(REALobject, const char*, RBInteger);   // "REALSetPropValueInteger"
using REALGuardedProc = void (*)(void* data);
using PluginCallFunctionWithExceptionHandlerProc = REALobject (*)(REALGuardedProc, void* data);
using REALLoadObjectMethodProc = REALproc (*)(REALobject, const char* declaration);  // "REALLoadObjectMethod"
using memoryBlockGetSizeProc = int64_t (*)(REALmemoryBlock);                // "memoryBlockGetSize"
using memoryBlockGetPtrProc = void* (*)(REALmemoryBlock);                   // "memoryBlockGetPtr"
using REALBuildStringProc = REALstring (*)(const void* bytes, int32_t length);           // "REALBuildString"
using REALBuildStringWithEncodingProc = REALstring (*)(const void* bytes, int32_t length, uint32_t encoding);
using REALSetStringEncodingProc = void (*)(REALstring, uint32_t encoding);  // "REALSetStringEncoding"
using REALConvertStringProc = REALstring (*)(REALstring, uint32_t encoding);  // "REALConvertString"

// Every entry name above, in the order of the table: what a host answers.
inline constexpr const char* kHostEntryNames[] = {
    "REALGetRBVersion",       "RegisterPluginVersion",  "REALinRuntime",
    "PluginRegisterClass",    "PluginRegisterModule",   "PluginRegisterMethod",
    "PluginNewInstance",      "REALUnlockObject",       "REALUnlockString",
    "RuntimeRaiseException",  "REALSetPropValueString", "REALSetPropValueInteger",
    "PluginCallFunctionWithExceptionHandler",           "REALLoadObjectMethod",
    "memoryBlockGetSize",     "memoryBlockGetPtr",      "REALBuildString",
    "REALBuildStringWithEncoding",                      "REALSetStringEncoding",
    "REALConvertString",
};

// "Constructor(bytes as Integer)" of a "MemoryBlock", as REALLoadObjectMethod answers it.
using MemoryBlockConstructorProc = void (*)(REALmemoryBlock, RBInteger bytes);

// The plug-in's one export.
using REALPluginMainProc = void (*)(REALResolver);

}  // extern "C"

// A registered function as a record's function slot holds it; its declaration
// tells the host the real shape.
template <class F>
REALproc AsREALproc(F* function) {
  return reinterpret_cast<REALproc>(function);
}
