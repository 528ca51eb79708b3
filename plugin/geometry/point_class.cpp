// Placeholder until the class unit is written.
#include "classes.h"

REALclassDefinition CGPointClass = {.version = kCurrentREALControlVersion, .name = "CGPointVOK", .mFlags = kREALConsoleSafe};
REALobject MakeCGPoint(double, double) { return nullptr; }
