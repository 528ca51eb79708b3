// Introspection: GetType and the TypeInfo, MethodInfo, PropertyInfo,
// ConstructorInfo and ParameterInfo of script classes, of the plug-in's
// classes and of the language's own types, written in the script language
// (library_classes.cpp adds them to a program), reading the program's class
// records and the plug-in's registry through the Library builtins below.
// A type is known by the name a declaration gives it ("Integer", "Dog",
// "Double()"); a member by its type, its kind ("method", "property" or
// "constructor") and its place among the type's members of that kind.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kIntrospectionMembers;
extern const char* const kTypeInfoMembers;
extern const char* const kMemberInfoMembers;
extern const char* const kMethodInfoMembers;
extern const char* const kPropertyInfoMembers;
extern const char* const kConstructorInfoMembers;
extern const char* const kParameterInfoMembers;

// Library.ClassOf(object): the name of its class.
Value ClassOf(BuiltinCall& call);
// Library.SuperclassOf(type): the class's superclass, or "".
Value SuperclassOf(BuiltinCall& call);
// Library.TypeKindOf(type): "class", "interface", "array", "primitive" or "variant".
Value TypeKindOf(BuiltinCall& call);
// Library.Derives(type, base): type is base, a subclass of it or one of its implementers.
Value Derives(BuiltinCall& call);
// Library.MemberNames(type, kind): the type's members of that kind, in
// order: the instance methods an object runs by their place in its method
// table, then the shared ones; properties and constructors as declared,
// the superclass's first.
Value MemberNames(BuiltinCall& call);
// Library.MemberIs(type, kind, index, fact): "shared", "private",
// "protected", "computed", "readable" or "writable".
Value MemberIs(BuiltinCall& call);
// Library.ParameterNames(type, kind, index) and Library.ParameterTypes(...).
Value ParameterNames(BuiltinCall& call);
Value ParameterTypes(BuiltinCall& call);
// Library.ReturnTypeOf(type, index) of a method ("" for a Sub) and
// Library.PropertyTypeOf(type, index).
Value ReturnTypeOf(BuiltinCall& call);
Value PropertyTypeOf(BuiltinCall& call);
// Library.InvokeMember(target, type, index, arguments()): the method run
// with the arguments, the one the target's own class has in its place.
Value InvokeMember(BuiltinCall& call);
// Library.PropertyValue(target, type, index) and
// Library.SetPropertyValue(target, type, index, value).
Value PropertyValue(BuiltinCall& call);
Value SetPropertyValue(BuiltinCall& call);
// Library.Construct(type, index, arguments()): a new object, made by that constructor.
Value Construct(BuiltinCall& call);

}  // namespace plughost
