// The global factories and the hidden Debugging switch: one module on hosts
// that take modules, three separate methods on the others.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "geometry/classes.h"
#include "core/host_entries.h"
#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"

namespace {

// clang-format off
REALmethodDefinition globalsMethods[] = {
  {.function = AsREALproc(MakeCGRect),  .declaration = "CGMakeRectVOK(left as double, top as double, width as double, height as double) as CGRectVOK", .mFlags = kREALConsoleSafe},
  {.function = AsREALproc(MakeCGPoint), .declaration = "CGMakePointVOK(x as double, y as double) as CGPointVOK",                                      .mFlags = kREALConsoleSafe},
  {.function = AsREALproc(MakeCGSize),  .declaration = "CGMakeSizeVOK(width as double, height as double) as CGSizeVOK",                               .mFlags = kREALConsoleSafe},
};

REALattribute DebuggingHiddenAttributes[] = {
  {.name = "Hidden", .value = ""},
};

REALproperty DebuggingSharedProperties[] = {
  {.name = "Debugging", .type = "Boolean", .flags = 0x26, .getter = AsREALproc(getDebugging), .setter = AsREALproc(setDebugging),
   .attributeCount = std::size(DebuggingHiddenAttributes), .attributes = DebuggingHiddenAttributes},
};
// clang-format on

constexpr const char kModuleSuffix[] = "GlobalsVOK";
constexpr double kFirstModuleHost = 2013.0;
constexpr double kFirstHostWithoutModules = 3000.0;

// The module record, allocated at start-up and handed to the host, which
// keeps it, its name and its method array while the library is loaded. Each
// record is allocated with a link to the one made before it (only a test
// registers twice in one load), so that all of them can be freed at unload.
struct OwnedModule {
  REALmoduleDefinition record;  // first: NewModule is its address
  OwnedModule* older;
};
OwnedModule* handedOver = nullptr;  // the newest record the host holds
REALmoduleDefinition* NewModule = nullptr;

void FreeModule(OwnedModule* owned) {
  std::free(const_cast<char*>(owned->record.name));
  std::free(owned->record.methods);
  std::free(owned);
}

// A module that stops before the host sees it is nobody's to keep.
void DiscardModule() {
  if (!NewModule) return;
  FreeModule(reinterpret_cast<OwnedModule*>(NewModule));
  NewModule = nullptr;
}

// Nor is any once the library is unloaded: their functions went with the
// library, so the host can no longer use them, and a host that loads the
// library again gets the records of the new load.
struct ModulesAtUnload {
  ~ModulesAtUnload() {
    while (OwnedModule* owned = handedOver) {
      handedOver = owned->older;
      FreeModule(owned);
    }
  }
} modulesAtUnload;

char* HeapCopy(const char* text) {
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(std::calloc(length + 1, 1));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

// A module member that names none of the member kinds gets the default one.
template <class Member>
void GiveMemberDefaults(Member* members, uint64_t count, uint32_t Member::*flags,
                        const char* nilArrayMessage) {
  if (count == 0) return;
  if (!members) {
    LogMessageX("%s%s", kLogPrefix, nilArrayMessage);
    return;
  }
  for (uint64_t i = 0; i < count; ++i) {
    if ((members[i].*flags & kREALModuleMemberMask) == 0) members[i].*flags |= kREALModuleMemberDefault;
  }
}

void RegisterModule() {
  char name[100] = {};
  std::snprintf(name, sizeof name, "%s%s", gpartname, kModuleSuffix);

  auto* owned = static_cast<OwnedModule*>(std::calloc(1, sizeof(OwnedModule)));
  NewModule = owned ? &owned->record : nullptr;
  if (!NewModule) {
    LogMessageX("%s%s", kLogPrefix, "Warning: Failed to allocate memory for module definition.");
    return;
  }
  auto* methods = static_cast<REALmethodDefinition*>(
      std::calloc(std::size(globalsMethods), sizeof(REALmethodDefinition)));
  if (!methods) {
    LogMessageX("%s%s", kLogPrefix, "Warning: Failed to allocate memory for method definitions.");
    DiscardModule();
    return;
  }
  for (size_t i = 0; i < std::size(globalsMethods); ++i) {
    const REALmethodDefinition& m = globalsMethods[i];
    methods[i] = {.function = m.function,
                  .setterFunction = m.setterFunction,
                  .declaration = m.declaration,
                  .mFlags = m.mFlags | kREALModuleMethod,
                  .attributeCount = m.attributeCount,
                  .attributes = m.attributes};
  }

  REALmoduleDefinition& module = *NewModule;
  module.version = CurrentREALControlVersion;
  module.name = HeapCopy(name);  // nil when the copy fails: the check below reports it
  module.methods = methods;
  module.methodCount = std::size(globalsMethods);
  module.properties = DebuggingSharedProperties;
  module.propertyCount = std::size(DebuggingSharedProperties);
  module.flags = kREALConsoleSafe;

  if (!gpartname) {
    LogMessageX("Error: gpartname is nil!? %s", name);
    DiscardModule();
    return;
  }
  CheckModule(&module);
  ReportConsoleSafety(&module);

  GiveMemberDefaults(module.methods, module.methodCount, &REALmethodDefinition::mFlags,
                     "Error: method array is nil while count is not zero!");
  GiveMemberDefaults(module.properties, module.propertyCount, &REALproperty::flags,
                     "Error: property array is nil while count is not zero!");
  GiveMemberDefaults(module.enums, module.enumCount, &REALenum::flags,
                     "Error: enum array is nil while count is not zero!");
  FixFlags(module.methods, static_cast<int64_t>(module.methodCount));
  FixFlags(module.properties, static_cast<int64_t>(module.propertyCount));
  if (module.flags == 0) module.flags = kREALConsoleSafe;
  module.version = CurrentREALControlVersion;
  // A host without module registration never sees the record, so it is not kept.
  if (!PluginRegisterModuleEntry::Resolve()) {
    DiscardModule();
    return;
  }
  owned->older = handedOver;
  handedOver = owned;
  REALRegisterModule(&module);
}

void RegisterMethodsOneByOne() {
  for (REALmethodDefinition& method : globalsMethods) {
    CheckGlobalMethod(&method);
    REALRegisterMethod(&method);
  }
}

}  // namespace

void RegisterGlobalFunctions() {
  for (REALmethodDefinition& method : globalsMethods) method.mFlags = ApplyFlagRule(method.mFlags);
  if (rbversion >= kFirstModuleHost && rbversion < kFirstHostWithoutModules) {
    RegisterModule();
  } else {
    RegisterMethodsOneByOne();
  }
}
