// The four geometry classes, as their units describe them to the host.
#pragma once

#include "plugin_sdk.h"

extern REALclassDefinition CGPointClass;
extern REALclassDefinition CGSizeClass;
extern REALclassDefinition CGAffineTransformClass;
extern REALclassDefinition CGRectClass;

// The shared "Make" of point, size and rectangle, also the global factories.
REALobject MakeCGPoint(double x, double y);
REALobject MakeCGSize(double width, double height);
REALobject MakeCGRect(double x, double y, double width, double height);
