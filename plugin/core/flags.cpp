// The definitions are written for the newest hosts; the flag rule adapts
// them to the host that loaded the plug-in.
#include <cstring>

#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"

namespace {

// Host versions are compared as plain doubles, in the same form as rbversion. Both limits belong
// to the newer side: a host at exactly 2020.02 no longer gets the legacy rewrite.
constexpr double kFirstHostWithConsoleSafeBit = 2010.029;
constexpr double kFirstHostWithLegacyConsoleBits = 2020.02;

// Anything besides the console-safe bit makes a class or module unsafe.
bool ConsoleUnsafe(uint32_t flags) { return (flags & ~kREALConsoleSafe) != 0; }

// Compares the whole masked field instead of testing one bit, so a member with any further bit of
// the mask set does not count as console-safe.
bool MarkedConsoleSafe(uint32_t flags) { return (flags & kREALConsoleSafetyMask) == kREALConsoleSafe; }

void ReportMethods(const char* message, const char* owner, const REALmethodDefinition* methods,
                   uint64_t count) {
  if (!methods) return;
  for (uint64_t i = 0; i < count; ++i) {
    if (MarkedConsoleSafe(methods[i].mFlags)) {
      LogMessageX("%s%s %s, %s", kLogPrefix, message, owner, methods[i].declaration);
    }
  }
}

// exempt: a property name never reported (nil for none).
void ReportProperties(const char* message, const char* owner, const REALproperty* properties, uint64_t count,
                      const char* exempt = nullptr) {
  if (!properties) return;
  for (uint64_t i = 0; i < count; ++i) {
    const REALproperty& p = properties[i];
    // The name is tested for nil before std::strcmp; a property without a name is never exempt.
    if (exempt && p.name && std::strcmp(p.name, exempt) == 0) continue;
    if (MarkedConsoleSafe(p.flags)) LogMessageX("%s%s %s, %s", kLogPrefix, message, owner, p.name);
  }
}

// The pointer to member lets one loop serve methods, whose field is mFlags, and properties, whose
// field is flags. The count is signed: an unsigned count too large for int64_t arrives negative
// and the table is left alone.
template <class Record>
void FixTable(Record* records, int64_t count, uint32_t Record::*flags) {
  if (!records || count < 1) return;
  for (int64_t i = 0; i < count; ++i) records[i].*flags = ApplyFlagRule(records[i].*flags);
}

}  // namespace

// The global methods go through this twice on module hosts, in RegisterGlobalFunctions and again
// in RegisterModule, so a change here must leave flags that have already been adapted as they are.
uint32_t ApplyFlagRule(uint32_t flags) {
  if (rbversion < kFirstHostWithLegacyConsoleBits &&
      (flags & kREALLegacyConsoleMask) == kREALLegacyConsoleBits) {
    // The old bits are cleared before the console-safe bit is set, so that the clearing mask
    // cannot remove it again.
    flags = (flags & ~kREALLegacyConsoleClear) | kREALConsoleSafe;
  }
  if (flags & kREALConsoleSafeAlias) {
    // The alias goes on every host, but only newer ones get the real bit for it: 2015 receives
    // kREALConsoleSafe, while 2009 receives neither.
    flags &= ~kREALConsoleSafeAlias;
    if (rbversion >= kFirstHostWithConsoleSafeBit) flags |= kREALConsoleSafe;
  }
  return flags;
}

void FixFlags(REALmethodDefinition* methods, int64_t count) {
  FixTable(methods, count, &REALmethodDefinition::mFlags);
}

void FixFlags(REALproperty* properties, int64_t count) { FixTable(properties, count, &REALproperty::flags); }

void ReportConsoleSafety(const REALclassDefinition* record) {
  // Flags of zero also count as safe here, so only a class with some other bit set has its members
  // listed.
  if (!ConsoleUnsafe(record->mFlags)) return;
  const char* name = record->name;
  ReportMethods("Console-safe method in console-unsafe class: ", name, record->methods, record->methodCount);
  ReportMethods("Console-safe shared method in console-unsafe class: ", name, record->sharedMethods,
                record->sharedMethodCount);
  ReportProperties("Console-safe property in console-unsafe class: ", name, record->properties,
                   record->propertyCount);
  // The hidden switch is console-safe in every class that offers it.
  ReportProperties("Console-safe shared property in console-unsafe class: ", name, record->sharedProperties,
                   record->sharedPropertyCount, "Debugging");
}

void ReportConsoleSafety(const REALmoduleDefinition* module) {
  if (!ConsoleUnsafe(module->flags)) return;
  ReportMethods("Console-safe method in console-unsafe module: ", module->name, module->methods,
                module->methodCount);
  ReportProperties("Console-safe property in console-unsafe module: ", module->name, module->properties,
                   module->propertyCount);
}
