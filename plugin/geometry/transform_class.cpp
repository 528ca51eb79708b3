// Placeholder until the class unit is written.
#include "classes.h"

REALclassDefinition CGAffineTransformClass = {.version = kCurrentREALControlVersion, .name = "CGAffineTransformVOK", .mFlags = kREALConsoleSafe};
