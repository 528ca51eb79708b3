/*
 * Works out the test groups from the declared classes alone, with nothing run. Ancestors follows
 * superclass names upward, and Inherits, Depth and TestsOf build on that walk; DiscoverGroups then
 * keeps the group classes that no other group class descends from. Names are matched without
 * regard to letter case, and the results point into the Program, which must outlive them.
 */
#include "test_groups.h"

#include "test_runner.h"
#include "text.h"

namespace plughost {

namespace {

// Null for a class the program does not declare, such as a framework base, which is what ends the
// walk in Ancestors.
const ClassDecl* ClassNamed(const Program& program, std::string_view name) {
  for (const auto& cls : program.classes)
    if (EqualsNoCase(cls->name.str(), name)) return cls.get();
  return nullptr;
}

// The classes of the program above this one, nearest first; a chain that
// comes back on itself (which the class checks refuse) ends where it does.
std::vector<const ClassDecl*> Ancestors(const Program& program, const ClassDecl& cls) {
  std::vector<const ClassDecl*> chain;
  for (const ClassDecl* at = ClassNamed(program, cls.superName.str()); at; at = ClassNamed(program, at->superName.str())) {
    for (const ClassDecl* seen : chain)
      if (seen == at) return chain;
    // The walk is back at its start: A under B under A gives just B.
    if (at == &cls) return chain;
    chain.push_back(at);
  }
  return chain;
}

}  // namespace

bool Inherits(const Program& program, const ClassDecl& cls, std::string_view base) {
  if (cls.isInterface || EqualsNoCase(cls.name.str(), base)) return false;
  // The base is the framework's, declared in the program or not.
  if (EqualsNoCase(cls.superName.str(), base)) return true;
  // Compares each ancestor's superclass name, because a base the program does not declare is never
  // in the chain itself.
  for (const ClassDecl* above : Ancestors(program, cls))
    if (EqualsNoCase(above->superName.str(), base)) return true;
  return false;
}

size_t Depth(const Program& program, const ClassDecl& cls) { return Ancestors(program, cls).size(); }

bool IsTestGroupClass(const Program& program, const ClassDecl& cls) { return Inherits(program, cls, kTestGroupClass); }

std::vector<const Function*> TestsOf(const Program& program, const ClassDecl& cls) {
  std::vector<const ClassDecl*> chain{&cls};
  for (const ClassDecl* above : Ancestors(program, cls)) chain.push_back(above);
  return TestsOf(chain);
}

std::vector<const Function*> TestsOf(const std::vector<const ClassDecl*>& chain) {
  std::vector<const Function*> tests;
  for (const ClassDecl* at : chain)
    for (const auto& method : at->methods) {
      if (method->role != MethodRole::Plain || !method->params.empty() || !IsTestName(method->name)) continue;
      bool overridden = false;
      // Nearer classes come first, so the first method of a name wins and an inherited one is
      // dropped.
      for (const Function* test : tests) overridden = overridden || EqualsNoCase(test->name, method->name);
      if (!overridden) tests.push_back(method.get());
    }
  return tests;
}

std::vector<PlannedGroup> DiscoverGroups(const Program& program) {
  std::vector<PlannedGroup> groups;
  for (const auto& cls : program.classes) {
    if (!IsTestGroupClass(program, *cls)) continue;
    bool base = false;
    for (const auto& other : program.classes)
      if (other.get() != cls.get() && IsTestGroupClass(program, *other))
        for (const ClassDecl* above : Ancestors(program, *other)) base = base || above == cls.get();
    if (!base) groups.push_back(PlannedGroup{cls.get(), TestsOf(program, *cls), cls->name.str(), false, true, {}});
  }
  return groups;
}

}  // namespace plughost
