// The classes of Xojo's own library that plughost writes in its own
// language (RegEx and the classes around it, DateTime and TimeZone, Timer,
// Locale): their members as Xojo declares them, their work done by the builtins of the
// Library form.
// They join every program that does not declare a class of the same name.
#pragma once

#include "ast.h"
#include "interpreter.h"

namespace plughost {

void AddLibraryClasses(Program& program);

// A field that the library class named owner declares, in an object of it
// or of a subclass (whose own fields of the same name are other fields);
// nil when the object is Nil or of another class.
Value* LibraryField(const Value& object, std::string_view owner, std::string_view name);

}  // namespace plughost
