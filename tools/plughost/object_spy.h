// ObjectSpy's work: XojoUnit's ObjectSpy (the test group framework's, in
// group_runner.cpp) reaches any method or property of a script object,
// private and shared ones too, by name, through these Library builtins.
#pragma once

#include "builtins.h"

namespace plughost {

// Library.SpyCall(target, name, wantsValue, arguments()): the one method of
// that name whose parameters take the arguments (a Function when a value
// is wanted, a Sub when not), run; InvalidArgumentException when none or
// more than one does.
Value SpyCall(BuiltinCall& call);
// Library.SpyHas(target, name): whether the target has a property of that name.
Value SpyHas(BuiltinCall& call);
// Library.SpyGet(target, name) and Library.SpySet(target, name, value): a
// stored property, the object's or its class's shared one.
Value SpyGet(BuiltinCall& call);
Value SpySet(BuiltinCall& call);

}  // namespace plughost
