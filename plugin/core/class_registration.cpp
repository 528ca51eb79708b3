#include "core/host_entries.h"
#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"

namespace {

constexpr uint64_t kDataAlignment = 16;

// Unsigned arithmetic: the remainder is the mathematical one for any size,
// and a size near the top cannot overflow into undefined behaviour.
int64_t RoundedDataSize(int64_t dataSize) {
  uint64_t size = static_cast<uint64_t>(dataSize);
  if (const uint64_t rest = size % kDataAlignment) size += kDataAlignment - rest;
  return static_cast<int64_t>(size);
}

}  // namespace

// The record is static data of the plug-in; the host keeps its address, so
// the changes made here (flags, data size, version) are the ones it sees.
void MyREALRegisterClass(REALclassDefinition* record) {
  if (!gpartname) {
    LogMessageX("Error: gpartname is nil!? %s", record->name);
    return;
  }

  CheckClass(record);
  ReportConsoleSafety(record);   // on the flags as written
  CheckPropertyOffsets(record);  // against the data size as written

  record->mFlags = ApplyFlagRule(record->mFlags);
  FixFlags(record->methods, static_cast<int64_t>(record->methodCount));
  FixFlags(record->sharedMethods, static_cast<int64_t>(record->sharedMethodCount));
  FixFlags(record->properties, static_cast<int64_t>(record->propertyCount));
  FixFlags(record->sharedProperties, static_cast<int64_t>(record->sharedPropertyCount));

  record->dataSize = RoundedDataSize(record->dataSize);
  record->version = CurrentREALControlVersion;
  REALRegisterClass(record);
}
