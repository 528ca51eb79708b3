// Builds the syntax tree of a script from its tokens.
#pragma once

#include <string_view>

#include "ast.h"

namespace plughost {

Program Parse(std::string_view source);  // throws ScriptError

// The pieces of a class as Xojo's text project format keeps them apart,
// each parsed into the program its other pieces go to. A part is text of
// a file and where it starts in the program's lines.
struct SourcePart {
  std::string_view text;
  Pos start;
};
// "Protected Class Name" with its Inherits and Implements lines.
void ParseClassHeader(Program& program, ClassDecl& cls, const SourcePart& part);
// Members as a class body holds them; one without a scope word gets scope.
void ParseMembers(Program& program, ClassDecl& cls, const SourcePart& part, Scope scope);
// The Get and Set blocks of a computed property.
void ParseAccessors(Program& program, PropertyDecl& property, const SourcePart& part);
// An expression filling the whole part: a constant's value.
ExprPtr ParseValue(Program& program, const SourcePart& part);

}  // namespace plughost
