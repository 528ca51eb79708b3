/*
 * Sets the start-up globals to their defaults and maps a host version to a definition version by
 * table lookup.
 */
#include "core/plugin_state.h"

double rbversion = 0;
uint32_t CurrentREALControlVersion = kCurrentREALControlVersion;
const char* gpartname = nullptr;

namespace {

struct VersionRow {
  // Must descend from row to row, or a lower threshold hides the later ones.
  double fromHost;
  uint32_t definitionVersion;
};

// Tried from the top; the first row the host reaches wins.
constexpr VersionRow kDefinitionVersions[] = {
    {.fromHost = 2013.04, .definitionVersion = 13},
    {.fromHost = 2013.03, .definitionVersion = 12},
    {.fromHost = 2013.0, .definitionVersion = 11},
    {.fromHost = 2012.0, .definitionVersion = 10},
};
constexpr uint32_t kOldestDefinitionVersion = 9;

}  // namespace

uint32_t DefinitionVersionFor(double hostVersion) {
  for (const VersionRow& row : kDefinitionVersions) {
    // Compared as plain decimals: 2013.1 exceeds 2013.04 and gives 13, while 0 or NaN matches no
    // row.
    if (hostVersion >= row.fromHost) return row.definitionVersion;
  }
  return kOldestDefinitionVersion;
}
