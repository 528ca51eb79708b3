// Which test groups a program of classes holds and which of their methods
// are tests, by XojoUnit's rules, read from the classes as declared.
#pragma once

#include <string>
#include <vector>

#include "ast.h"

namespace plughost {

// The framework's base classes of every group and of the controller that
// registers groups.
inline constexpr const char* kTestGroupClass = "TestGroup";
inline constexpr const char* kTestControllerClass = "TestController";

struct PlannedGroup {
  const ClassDecl* cls = nullptr;
  // Its tests, the class's own in declaration order, then those it
  // inherits; a method a subclass overrides counts once, as the subclass's.
  std::vector<const Function*> tests;
  std::string name;  // as registered, or the class's
  bool stopTestOnFail = false;  // as registered: what each test's instance starts with
  bool included = true;  // as registered: IncludeGroup False skips every test of the group
  std::vector<bool> includes;  // as registered: each test's IncludeMethod (none: all True)
};

// Whether the class inherits base (by name), directly or through classes of
// the program; base itself does not.
bool Inherits(const Program& program, const ClassDecl& cls, std::string_view base);

// How many classes of the program stand above this one.
size_t Depth(const Program& program, const ClassDecl& cls);

// Whether the class inherits TestGroup, directly or through classes of the
// program.
bool IsTestGroupClass(const Program& program, const ClassDecl& cls);

// The groups that run when no controller names them: every TestGroup
// subclass that is not the superclass of another, in declaration order.
// A superclass of groups is only their base (XojoUnit never runs one as a
// group of its own: its tests run within each subclass).
std::vector<PlannedGroup> DiscoverGroups(const Program& program);

// The tests of a group class: methods (Subs or Functions, of any scope,
// Shared or not) without parameters whose name is longer than "Test" and
// ends with it.
std::vector<const Function*> TestsOf(const Program& program, const ClassDecl& cls);
// The same, of a class given with the classes above it, nearest first.
std::vector<const Function*> TestsOf(const std::vector<const ClassDecl*>& chain);

}  // namespace plughost
