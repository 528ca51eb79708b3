// Consistency checks of the definition records before the host sees them.
// Each fault is one log line; nothing changes and nothing stops.
#include <cstring>

#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"

namespace {

// Both limits are inclusive: a table of 1000 entries passes, one of 1001 is reported. They only
// decide whether a count line is logged; the scans below still run over the full count.
constexpr uint64_t kTableLimit = 1000;
constexpr uint64_t kClassConstantLimit = 2000;

// Messages print counts and sizes as %d: their low 32 bits.
int Low32(uint64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// Converting to unsigned first keeps the bit pattern, so a count of 4294967295 prints as -1 and
// 4294967301 prints as 5. The comparisons use the full 64-bit values; only the printed number is
// cut.
int Low32(int64_t value) { return Low32(static_cast<uint64_t>(value)); }
int Index(uint64_t i) { return Low32(i); }

// An array and its count agree when both are empty or the count is within
// the limit and the array is there.
bool CountFits(const void* array, uint64_t count, uint64_t limit = kTableLimit) {
  // An array that is present with a count of zero is a mismatch too, so a table whose count was
  // forgotten gets reported.
  if (count == 0) return array == nullptr;
  return count <= limit && array != nullptr;
}

// The attribute rule, given the element's own wrong-count line. The scan
// covers every counted entry, also after a wrong-count line.
template <class ReportCount>
void CheckAttributes(const char* owner, const char* element, const REALattribute* attributes, uint64_t count,
                     ReportCount reportCount) {
  // The callback runs at most once, before the lines about single entries, and lets each caller
  // word the count fault for its own kind of element.
  if (!CountFits(attributes, count)) reportCount();
  // A nil array with a count has just been reported through the callback; the loop must not index
  // it. With a count of zero the loop makes no turn.
  if (!attributes) return;
  for (uint64_t i = 0; i < count; ++i) {
    if (!attributes[i].name) {
      LogMessageX("Error: %s.%s has an attribute without name! Index: %d", owner, element, Index(i));
    }
    // Only a nil value is a fault. An empty string passes, as the "Hidden" attribute of the
    // Debugging property needs.
    if (!attributes[i].value) {
      LogMessageX("Error: %s.%s has an attribute without value! Name: %s Index: %d", owner, element,
                  attributes[i].name, Index(i));
    }
  }
}

void CheckEvents(const char* owner, const REALevent* events, uint64_t count) {
  // A nil table with a count gets no line here, because the count rows in CheckClass have already
  // reported that pair.
  if (count == 0 || !events) return;
  for (uint64_t i = 0; i < count; ++i) {
    const REALevent& e = events[i];
    if (!e.declaration) LogMessageX("Error: The event %s.%d has nil declaration.", owner, Index(i));
    // The lambda captures the event by reference. That holds because CheckAttributes calls it
    // before returning and does not store it; keep it so if the helper changes.
    CheckAttributes(owner, e.declaration, e.attributes, e.attributeCount, [&] {
      LogMessageX("Error: The event %s.%s has the wrong attributeCount value: %d", owner, e.declaration,
                  Low32(e.attributeCount));
    });
  }
}

}  // namespace

// Serves instance methods, shared methods and module methods alike, so its lines do not tell which
// of a class's two method tables an entry is in; the index counts within that table.
void CheckMethods(const char* owner, const REALmethodDefinition* methods, uint64_t count) {
  if (count == 0) return;
  if (!methods) {
    // One line for each counted entry, not one for the table: a nil table with a count of 3 logs
    // indexes 0, 1 and 2. This comes on top of the caller's wrong-count line.
    for (uint64_t i = 0; i < count; ++i) LogMessageX("Error: method %s.%d is NULL.", owner, Index(i));
    return;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const REALmethodDefinition& m = methods[i];
    if (!m.declaration) LogMessageX("Error: The method %s.%d has nil declaration.", owner, Index(i));
    if (!m.function) LogMessageX("Error: The method %s.%s has nil function.", owner, m.declaration);
    CheckAttributes(owner, m.declaration, m.attributes, m.attributeCount, [&] {
      LogMessageX("Error: The method %s.%s has the wrong attributeCount value: %d", owner, m.declaration,
                  Low32(m.attributeCount));
    });
  }
}

void CheckProperties(const char* owner, const REALproperty* properties, uint64_t count) {
  // A nil table with a count is the count rule's to report.
  if (count == 0 || !properties) return;
  for (uint64_t i = 0; i < count; ++i) {
    const REALproperty& p = properties[i];
    if (!p.name) LogMessageX("Error: The property %s.%d has nil name.", owner, Index(i));
    // Only the getter is required. A property without a setter passes with no line.
    if (!p.getter) LogMessageX("Error: The property %s.%s has nil getter.", owner, p.name);
    if (!p.type) LogMessageX("Error: The property %s.%d has nil type.", owner, Index(i));
    // The test is reversed here: the editor field has to be nil, and a filled one is reported.
    if (p.editor) LogMessageX("Error: The property %s.%s has editor.", owner, p.name);
    // The enum entries follow the same pairing rule as the tables: no entries with a count of
    // zero, or entries with a count from 1 to 1000.
    if (!CountFits(p.enumEntries, p.enumCount)) {
      LogMessageX("Error: The property %s.%s has wrong enumCount: %d", owner, p.name, Low32(p.enumCount));
    }
    CheckAttributes(owner, p.name, p.attributes, p.attributeCount, [&] {
      LogMessageX("Error: The property %s.%s has attributes: %d", owner, p.name, Low32(p.attributeCount));
    });
  }
}

// Handles a nil table as CheckMethods does, with one line per counted entry, rather than leaving
// it to the count rule as CheckProperties does.
void CheckConstants(const char* owner, const REALconstant* constants, uint64_t count) {
  if (count == 0) return;
  if (!constants) {
    for (uint64_t i = 0; i < count; ++i) LogMessageX("Error: Constant %s.%d is NULL.", owner, Index(i));
    return;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const REALconstant& c = constants[i];
    if (!c.declaration) LogMessageX("Error: The constant %s.%d has nil declaration.", owner, Index(i));
    CheckAttributes(owner, c.declaration, c.attributes, c.attributeCount, [&] {
      LogMessageX("Error: The constant %s.%s has the wrong attributeCount value: %d", owner, c.declaration,
                  Low32(c.attributeCount));
    });
  }
}

// Has to run on the record as written. MyREALRegisterClass calls it first and only afterwards
// overwrites the version and rounds the data size, both of which are tested here.
void CheckClass(const REALclassDefinition* record) {
  const char* name = record->name;
  // Compared with the constant, not with the CurrentREALControlVersion variable chosen for the
  // running host: a class record still carries its compiled-in version at this point.
  if (record->version != kCurrentREALControlVersion) {
    LogMessageX("Error: The class %s has the wrong kCurrentREALControlVersion: %d vs. %d", name,
                static_cast<int>(record->version), static_cast<int>(kCurrentREALControlVersion));
  }
  if (!name) LogMessageX("Error: A class without name.");
  if (record->forSystemUse != 0) {
    LogMessageX("Error: The class %s has the wrong forSystemUse value: %d", name,
                Low32(record->forSystemUse));
  }

  struct CountRow {
    const void* array;
    uint64_t count;
    uint64_t limit;
    // Used as the format string with the class name and the count, so each message needs one %s
    // followed by one %d.
    const char* message;
  };
  const CountRow counts[] = {
      {record->properties, record->propertyCount, kTableLimit,
       "Error: The class %s has the wrong propertyCount value: %d"},
      {record->methods, record->methodCount, kTableLimit,
       "Error: The class %s has the wrong methodCount value: %d"},
      {record->events, record->eventCount, kTableLimit,
       "Error: The class %s has the wrong eventCount value: %d"},
      {record->eventInstances, record->eventInstanceCount, kTableLimit,
       "Error: The class %s has the wrong eventInstanceCount value: %d"},
      {record->constants, record->constantCount, kClassConstantLimit,
       "Error: The class %s has the wrong constantCount value: %d"},
      {record->sharedProperties, record->sharedPropertyCount, kTableLimit,
       "Error: The class %s has the wrong sharedPropertyCounttionCount value: %d"},
      {record->sharedMethods, record->sharedMethodCount, kTableLimit,
       "Error: The class %s has the wrong sharedMethodCount value: %d"},
      {record->attributes, record->attributeCount, kTableLimit,
       "Error: The class %s has the wrong attributeCount value: %d"},
      {record->delegates, record->delegateCount, kTableLimit,
       "Error: The class %s has the wrong delegateCount value: %d"},
      {record->enums, record->enumCount, kTableLimit,
       "Error: The class %s has the wrong enumCount value: %d"},
      {record->attributes, record->attributeCount, kTableLimit,
       "Error: The class extension %s has wrong attributes: %d"},
  };
  for (const CountRow& row : counts) {
    if (!CountFits(row.array, row.count, row.limit)) {
      LogMessageX(row.message, name, Low32(row.count));
    }
  }

  // Any superclass name containing "VOK" counts, wherever the text stands in it. The nil test must
  // come first, since std::strstr cannot take a null pointer.
  if (record->superName && std::strstr(record->superName, "VOK") && record->dataSize != 0) {
    LogMessageX("Warning: The subclass %s of %s has data size: %d", name, record->superName,
                Low32(record->dataSize));
  }

  // The count rule above has reported a faulty pair; only the scan is left.
  if (record->attributes && record->attributeCount != 0) {
    // With an empty owner the lines start with a dot, as in ".CGPointVOK has an attribute without
    // name!".
    CheckAttributes("", name, record->attributes, record->attributeCount, [] {});
  }
  CheckMethods(name, record->methods, record->methodCount);
  CheckProperties(name, record->properties, record->propertyCount);
  CheckConstants(name, record->constants, record->constantCount);
  CheckEvents(name, record->events, record->eventCount);
  CheckMethods(name, record->sharedMethods, record->sharedMethodCount);
  CheckProperties(name, record->sharedProperties, record->sharedPropertyCount);
}

// Must run before the data size is rounded up to a multiple of 16. With a size of 20, an offset of
// 20 is reported since 24 > 20; after rounding to 32 it would pass unnoticed.
void CheckPropertyOffsets(const REALclassDefinition* record) {
  if (!record->properties) return;
  for (uint64_t i = 0; i < record->propertyCount; ++i) {
    const REALproperty& p = record->properties[i];
    // For direct access on either side, param holds an offset into the instance data. Properties
    // that go through functions on both sides are skipped, because their param need not be an
    // offset.
    if (p.getter != kREALDirectAccess && p.setter != kREALDirectAccess) continue;
    const int32_t offset = static_cast<int32_t>(static_cast<uint64_t>(p.param));
    // Widened, so that an offset near the 32-bit limit cannot wrap past the check.
    if (int64_t{offset} + 4 > record->dataSize) {
      LogMessageX("Error: Offset for variable too big: %s.%s %d %d", record->name, p.name, offset,
                  Low32(record->dataSize));
    }
  }
}

// The caller builds the module record in full before calling this, unlike the class records, which
// are static data. It logs only, so registration goes on whatever is found.
void CheckModule(const REALmoduleDefinition* module) {
  const char* name = module->name;
  // Two versions are accepted because RegisterModule has already set the one for the running host,
  // which may differ from the compiled-in constant.
  if (module->version != kCurrentREALControlVersion && module->version != CurrentREALControlVersion) {
    LogMessageX("Error: The module %s has the wrong kCurrentREALControlVersion: %d vs. %d", name,
                static_cast<int>(module->version), static_cast<int>(kCurrentREALControlVersion));
  }
  if (!name) LogMessageX("Error: A module without name.");

  struct CountRow {
    const void* array;
    uint64_t count;
    const char* message;
  };
  const CountRow counts[] = {
      {module->properties, module->propertyCount,
       "Error: The module %s has the wrong propertyCount value: %d"},
      {module->methods, module->methodCount, "Error: The module %s has the wrong methodCount value: %d"},
      {module->structures, module->structureCount,
       "Error: The module %s has the wrong structureCount value: %d"},
      {module->enums, module->enumCount, "Error: The module %s has the wrong enumCount value: %d"},
      {module->attributes, module->attributeCount,
       "Error: The module %s has the wrong attributeCount value: %d"},
      {module->delegates, module->delegateCount,
       "Error: The module %s has the wrong delegateCount value: %d"},
  };
  // Every module table takes the default limit of 1000, so the rows carry no limit of their own.
  for (const CountRow& row : counts) {
    if (!CountFits(row.array, row.count)) {
      LogMessageX(row.message, name, Low32(row.count));
    }
  }

  CheckMethods(name, module->methods, module->methodCount);
  CheckProperties(name, module->properties, module->propertyCount);
  CheckConstants(name, module->constants, module->constantCount);
}

// For methods registered one by one, without a module. There is no owner to name, so the messages
// give the declaration alone and attribute lines start with a dot.
void CheckGlobalMethod(const REALmethodDefinition* method) {
  if (!method->declaration) LogMessageX("Error: A method without declaration.");
  if (!method->function) LogMessageX("Error: The method %s has no function.", method->declaration);
  CheckAttributes("", method->declaration, method->attributes, method->attributeCount, [&] {
    LogMessageX("Error: The method %s has the wrong attributeCount value: %d", method->declaration,
                Low32(method->attributeCount));
  });
}
