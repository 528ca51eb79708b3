// Settles every name of a parsed script against what the plug-in
// registered, gives each expression its type and chooses each call's
// declaration, so that a misspelt name or a call that fits no declaration is
// reported before anything runs.
#pragma once

#include "ast.h"
#include "registry.h"

namespace plughost {

void Bind(Program& program, const Registry& registry);  // throws ScriptError

}  // namespace plughost
