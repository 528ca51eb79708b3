// The constants Xojo's compiler sets for the app it builds, as plughost
// builds one: a console app for the platform plughost itself runs on. #If
// lines and a project item's CompatibilityFlags are decided by them, before
// anything is bound.
#pragma once

#include <string_view>

#include "diagnostics.h"

namespace plughost {

struct TargetConstant {
  std::string_view name;
  bool value;
};

// Every constant a condition may name, true or false here.
extern const TargetConstant kTargetConstants[];
extern const size_t kTargetConstantCount;

// The line end a console app writes on this platform (EndOfLine.Native).
extern const std::string_view kNativeLineEnd;

// A condition over the target constants, True and False and XojoVersion
// compared with a number, with Not, And, Or, Xor and parentheses, written at
// start in its file; a trailing Then is allowed. Throws ScriptError for anything else.
bool EvaluateTargetCondition(std::string_view condition, Pos start);

}  // namespace plughost
