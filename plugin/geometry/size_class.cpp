// Placeholder until the class unit is written.
#include "classes.h"

REALclassDefinition CGSizeClass = {.version = kCurrentREALControlVersion, .name = "CGSizeVOK", .mFlags = kREALConsoleSafe};
REALobject MakeCGSize(double, double) { return nullptr; }
