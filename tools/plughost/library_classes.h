// The classes of Xojo's own library that plughost writes in its own
// language (RegEx and the classes around it, DateTime and TimeZone, Timer,
// Locale): their members as Xojo declares them, their work done by the builtins of the
// Library form.
// They join every program that needs them (that names them or a builtin
// that makes one, or whose other library classes name them) and does not
// declare a class of the same name: the others are neither parsed nor bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "interpreter.h"

namespace plughost {

// sources: the texts the program was parsed from.
void AddLibraryClasses(Program& program, const std::vector<std::string_view>& sources);
// Every library class's name, needed or not: what a misspelt one may have meant.
std::vector<std::string> LibraryClassNames();

// A field that the library class named owner declares, in an object of it
// or of a subclass (whose own fields of the same name are other fields);
// nil when the object is Nil or of another class.
Value* LibraryField(const Value& object, std::string_view owner, std::string_view name);

}  // namespace plughost
