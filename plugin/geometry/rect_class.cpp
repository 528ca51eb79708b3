// Placeholder until the class unit is written.
#include "classes.h"

REALclassDefinition CGRectClass = {.version = kCurrentREALControlVersion, .name = "CGRectVOK", .mFlags = kREALConsoleSafe};
REALobject MakeCGRect(double, double, double, double) { return nullptr; }
