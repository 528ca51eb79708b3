// Introspection: GetType and the TypeInfo, MethodInfo and ParameterInfo of
// script classes, written in the script language (library_classes.cpp adds
// them to a program), reading the program's class records through the
// Library builtins below.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kIntrospectionMembers;
extern const char* const kTypeInfoMembers;
extern const char* const kMethodInfoMembers;
extern const char* const kParameterInfoMembers;

// Library.ClassOf(object): the name of its class.
Value ClassOf(BuiltinCall& call);
// Library.SuperclassOf(name): the script class's superclass, or "".
Value SuperclassOf(BuiltinCall& call);
// Library.IsInterface(name).
Value IsInterface(BuiltinCall& call);
// Library.Derives(name, base): name is base, a subclass of it or one of its implementers.
Value Derives(BuiltinCall& call);
// Library.MethodNames(name): the instance methods an object of the class
// runs, by their place in its method table.
Value MethodNames(BuiltinCall& call);
// Library.ParameterNames(name, index) and Library.ParameterTypes(name, index).
Value ParameterNames(BuiltinCall& call);
Value ParameterTypes(BuiltinCall& call);
// Library.InvokeMethod(target, name, index, arguments()): the method of
// that place in the target's method table, run with the arguments.
Value InvokeMethod(BuiltinCall& call);

}  // namespace plughost
