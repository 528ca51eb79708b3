// The classes of Xojo's own library that plughost writes in its own
// language (RegEx and the classes around it, DateTime and TimeZone, Timer,
// Locale): their members as Xojo declares them, their work done by the builtins of the
// Library form.
// They join every program that does not declare a class of the same name.
#pragma once

#include "ast.h"

namespace plughost {

void AddLibraryClasses(Program& program);

}  // namespace plughost
