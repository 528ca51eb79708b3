// What the loaded plug-in registered, read once from the host's records and
// parsed, plus the host's own classes (MemoryBlock and the exceptions), so
// that a script's names and overloads are settled before it runs.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emulated_host.h"
#include "types.h"

namespace plughost {

struct Method {
  const REALmethodDefinition* record = nullptr;
  xhost::Declaration decl;
  std::vector<Type> params;
  Type result;
  std::string owner;  // "CGRectVOK", "QuarvelindGlobalsVOK" or "global"
  std::string unpassable;  // a type in the declaration that calls cannot pass, or empty
};

struct PropertyInfo {
  const REALproperty* record = nullptr;
  std::string name;
  Type type;
  bool readable = false;
  bool writable = false;
  bool direct = false;  // the host reads and writes the field itself
  std::string unpassable;  // its type, when calls cannot pass it
  // The accessors' calling shapes: (instance, parameter) and
  // (instance, parameter, value).
  xhost::Declaration getter, setter;
};

struct ClassInfo {
  std::string name;
  std::string superName;
  const ClassInfo* super = nullptr;
  bool builtin = false;     // the host's own: MemoryBlock and the exceptions
  bool subclassed = false;  // an instance may run another class's override
  std::vector<Method> methods, sharedMethods;
  std::vector<PropertyInfo> properties, sharedProperties;
};

struct ModuleInfo {
  std::string name;
  std::vector<Method> methods;
  std::vector<PropertyInfo> properties;
};

// A call that fits no declaration, or more than one equally well.
struct ResolveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Argument {
  Type type;
  bool variable = false;  // a variable, which a ByRef parameter can take
};

class Registry {
 public:
  explicit Registry(const xhost::Host& host);
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  const ClassInfo* findClass(std::string_view name) const;
  const ModuleInfo* findModule(std::string_view name) const;

  // Instance methods by name, a class's own before its superclasses', with
  // the superclass records it overrides left out (as the host finds them).
  std::vector<const Method*> methods(const ClassInfo& cls, std::string_view name) const;
  std::vector<const Method*> sharedMethods(const ClassInfo& cls, std::string_view name) const;
  const PropertyInfo* property(const ClassInfo& cls, std::string_view name) const;
  const PropertyInfo* sharedProperty(const ClassInfo& cls, std::string_view name) const;
  // The method of this signature that an instance of cls runs.
  const Method* overrideOf(const ClassInfo& cls, const Method& chosen) const;
  // "Operator_Convert as <type>", or nil.
  const Method* converter(const ClassInfo& cls, TypeKind to) const;

  // Global methods: those registered one by one and those of every module.
  std::vector<const Method*> globals(std::string_view name) const;
  std::vector<const Method*> moduleMethods(const ModuleInfo& module, std::string_view name) const;
  const PropertyInfo* moduleProperty(const ModuleInfo& module, std::string_view name) const;

  bool derivesFrom(std::string_view cls, std::string_view base) const;

  // Names for "did you mean".
  std::vector<std::string> classNames() const;
  std::vector<std::string> moduleNames() const;
  std::vector<std::string> globalNames() const;
  std::vector<std::string> memberNames(const ClassInfo& cls, bool shared) const;
  std::vector<std::string> memberNames(const ModuleInfo& module) const;

  // Declarations that did not parse; left out of every lookup.
  const std::vector<std::string>& malformed() const { return malformed_; }

  // Points every method and property at its record in another load of the
  // plug-in, so that a script compiled once runs against each fresh load.
  // False, changing nothing, when that load registered something else.
  bool Link(const xhost::Host& host);

 private:
  void addMethods(std::vector<Method>& into, const REALmethodDefinition* table, uint64_t count,
                  const std::string& owner);
  void addProperties(std::vector<PropertyInfo>& into, const REALproperty* table, uint64_t count);

  std::deque<ClassInfo> classes_;
  std::deque<ModuleInfo> modules_;
  std::vector<Method> globals_;
  std::vector<std::string> malformed_;
};

// Chooses among same-named declarations by the arguments' types, as the host
// does: each argument fits its parameter exactly (0) or by a conversion (1);
// the fewest conversions win; missing arguments need defaults.
// what: "CGPointVOK.Constructor", for messages. Throws ResolveError.
const Method& Resolve(const Registry& registry, const std::vector<const Method*>& candidates,
                      const std::vector<Argument>& args, const std::string& what);

std::string DescribeArguments(const std::vector<Argument>& args);  // "(Integer, CGRectVOK)"

}  // namespace plughost
