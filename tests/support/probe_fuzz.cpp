// The class records as the plug-in holds them, for the fault sweeps: a host
// that registered no class can still have their functions called.
#include "probe_fuzz.h"

#include <cstddef>
#include <iterator>

#include "geometry/classes.h"
#include "plugin_sdk.h"

#define PROBE extern "C" __attribute__((visibility("default")))

// In the order the entry registers them: point, size, transform, rectangle;
// nil past the last.
PROBE REALclassDefinition* ProbeFuzzClassRecord(size_t index) {
  REALclassDefinition* const records[] = {&CGPointClass, &CGSizeClass, &CGAffineTransformClass, &CGRectClass};
  return index < std::size(records) ? records[index] : nullptr;
}
