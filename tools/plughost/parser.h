// Builds the syntax tree of a script from its tokens.
#pragma once

#include <string_view>

#include "ast.h"

namespace plughost {

Program Parse(std::string_view source);  // throws ScriptError

}  // namespace plughost
