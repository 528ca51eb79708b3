// The Host's life: loading, the one live instance, what the plug-in
// registered and the lookups over it.
#include <utility>

#include "crash_report.h"
#include "host_internal.h"

namespace xhost {

namespace detail {

namespace {

// Loads a plug-in library, runs its main function and unloads it again, and finds classes, methods
// and properties in the records it registered. The constructor publishes the new instance in
// liveHost and liveImpl before any plug-in code runs, because the entries reach their state
// through CurrentImpl; ~Impl clears both as its last act. Lookups walk the plug-in's own records,
// so the pointers they return are good only while the library is loaded. NameFunction searches the
// same records for the crash report.
Host* liveHost = nullptr;
Host::Impl* liveImpl = nullptr;

// Sets VOKDEBUG for the plug-in's start-up and puts back what was there.
class ScopedVariable {
 public:
  // The initializer reads the old value before the body overwrites it. Only the pointer to the
  // name is kept, so the name must outlive this object, as a literal does.
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name), previous_(platform::GetEnvironment(name)) {
    platform::SetEnvironment(name, value);
  }
  ~ScopedVariable() { platform::SetEnvironment(name_, previous_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The name part of a declaration: "Name(a as double) as T" and "Name as T" give "Name".
std::string_view MethodName(std::string_view declaration) {
  // Skips leading spaces; a text that is empty or all spaces gives an empty name. Without a
  // parenthesis or space after the name, end is npos and substr returns the whole rest.
  size_t start = declaration.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  declaration.remove_prefix(start);
  size_t end = declaration.find_first_of("( ");
  return declaration.substr(0, end);
}

// Decides how a search text is compared: "Add" is a plain name, while "Add(a as double)" and "Add
// as double" are declarations and must match in full.
bool IsPlainName(std::string_view text) {
  return text.find('(') == std::string_view::npos && text.find(" as ") == std::string_view::npos;
}

// Adds to found and matches without resetting them, so a caller can run it over several tables and
// count matches across them all. Both must start out as null and 0.
void FindIn(const REALmethodDefinition* methods, uint64_t count, std::string_view declOrName,
            const REALmethodDefinition*& found, int& matches) {
  if (!methods) return;
  bool byName = IsPlainName(declOrName);
  for (uint64_t i = 0; i < count; ++i) {
    const char* declaration = methods[i].declaration;
    if (!declaration) continue;
    bool match = byName ? MethodName(declaration) == declOrName : std::string_view(declaration) == declOrName;
    if (match) {
      // Keeps the first match but goes on counting, since Pick needs the total to tell whether a
      // name is unambiguous.
      if (!found) found = &methods[i];
      ++matches;
    }
  }
}

// An exact declaration picks its first match; a name must be unambiguous.
const REALmethodDefinition* Pick(std::string_view declOrName, const REALmethodDefinition* found, int matches) {
  // With "Add(a as double)" and "Add(a as string)" registered, "Add" counts 2 matches and gives
  // null, while either full declaration gives its record.
  if (IsPlainName(declOrName) && matches != 1) return nullptr;
  return found;
}

// Fills name only on a match and leaves it untouched otherwise, so NameFunction can try one table
// after another. A method has no role, hence the null third field.
bool NameIn(const REALmethodDefinition* methods, uint64_t count, const void* function, const char* owner,
            crash::FunctionName& name) {
  if (!methods) return false;
  for (uint64_t i = 0; i < count; ++i)
    if (reinterpret_cast<const void*>(methods[i].function) == function) {
      name = {owner, methods[i].declaration, nullptr};
      return true;
    }
  return false;
}

bool NameIn(const REALproperty* properties, uint64_t count, const void* function, const char* owner,
            crash::FunctionName& name) {
  if (!properties) return false;
  for (uint64_t i = 0; i < count; ++i) {
    // The getter is tested first, so a function that serves as both is reported as the getter.
    const char* role = reinterpret_cast<const void*>(properties[i].getter) == function   ? "getter"
                       : reinterpret_cast<const void*>(properties[i].setter) == function ? "setter"
                                                                                         : nullptr;
    if (role) {
      name = {owner, properties[i].name, role};
      return true;
    }
  }
  return false;
}

// The crash report's namer: which registered method or property function
// this is. Runs in a signal handler, so it only reads what is registered.
bool NameFunction(const void* function, crash::FunctionName& name) {
  const Host::Impl* impl = liveImpl;
  // The null test on function matters: a null address would match a property record that has no
  // getter or setter.
  if (!impl || !function) return false;
  for (const REALclassDefinition* record : impl->classes)
    if (NameIn(record->methods, record->methodCount, function, record->name, name) ||
        NameIn(record->sharedMethods, record->sharedMethodCount, function, record->name, name) ||
        NameIn(record->properties, record->propertyCount, function, record->name, name) ||
        NameIn(record->sharedProperties, record->sharedPropertyCount, function, record->name, name))
      return true;
  // Module methods are reported without an owner, like global methods, while module properties
  // carry the module's name.
  for (const REALmoduleDefinition* record : impl->modules)
    if (NameIn(record->methods, record->methodCount, function, nullptr, name) ||
        NameIn(record->properties, record->propertyCount, function, record->name, name))
      return true;
  for (const REALmethodDefinition* method : impl->globalMethods)
    if (NameIn(method, 1, function, nullptr, name)) return true;
  return false;
}

}  // namespace

Host::Impl* CurrentImpl() { return liveImpl; }

}  // namespace detail

Host::Impl::~Impl() {
  crash::StepScope step(crash::Step::Unloading);
  // The host's reference to a pending exception is given up while the library is still loaded. The
  // field is cleared first, so nothing that runs during the drop finds the exception still
  // pending.
  if (REALobject exception = pending) {
    pending = nullptr;
    dropHeldObject(exception);
  }
  // Both live pointers are still set here, so entries the plug-in calls while it is being unloaded
  // are answered as usual.
  library.unload();
  // The records went with the library (the module record included, which the
  // plug-in frees as it is unloaded).
  classes.clear();
  modules.clear();
  globalMethods.clear();
  // Comes after the lists are emptied, so the heap is cleared with no class record left to look up
  // in freed memory.
  releaseEverything();
  log.stop();
  // This pointed into libraryPath, which is destroyed with the other members once this body ends.
  crash::Current().library = nullptr;
  detail::liveHost = nullptr;
  detail::liveImpl = nullptr;
}

// Compares letter case too, skips records without a name and returns the first one registered
// under the name.
REALclassDefinition* Host::Impl::findClass(std::string_view name) const {
  for (REALclassDefinition* record : classes)
    if (record->name && name == record->name) return record;
  return nullptr;
}

Host::Host(const std::string& libraryPath, Settings settings) {
  // Thrown while impl_ is still empty, so ~Impl does not run and the Host already live keeps its
  // pointers.
  if (detail::liveHost) throw HostError("another Host is still live; only one can be at a time");
  impl_ = std::make_unique<Impl>(std::move(settings));
  crash::SetFunctionNamer(&detail::NameFunction);
  // Set before the load, since library code may call entries from then on. If a later step throws,
  // impl_ is destroyed as a finished member and ~Impl clears both pointers, so another Host can be
  // made.
  detail::liveHost = this;
  detail::liveImpl = impl_.get();
  // Started before the load and stopped after the unload, so the capture spans the library's whole
  // stay.
  impl_->log.start();
  impl_->libraryPath = libraryPath;
  // Points into the copy held by impl_, not into the parameter, which may be gone once the
  // constructor returns.
  crash::Current().library = impl_->libraryPath.c_str();
  {
    // The surrounding braces end the Loading step before the PluginMain step begins.
    crash::StepScope step(crash::Step::Loading);
    impl_->library.load(libraryPath);
  }
  auto main = reinterpret_cast<REALPluginMainProc>(impl_->library.symbol("REALPluginMain"));
  if (!main) throw HostError("cannot load " + libraryPath + ": it has no REALPluginMain");
  // Lives until the constructor ends, so the variable is in place while main runs and is put back
  // afterwards, even when main throws.
  detail::ScopedVariable vokdebug("VOKDEBUG", impl_->settings.vokdebug);
  crash::StepScope step(crash::Step::PluginMain);
  // Registration happens inside this call: the plug-in resolves its entries and passes in its
  // records, so the lists are filled when it returns.
  main(impl_->settings.nilResolver ? nullptr : &detail::Resolve);
}

// Defined in this unit, where Impl is a complete type; destroying impl_ runs ~Impl, which does the
// unloading.
Host::~Host() = default;

Host* Host::current() { return detail::liveHost; }
const Settings& Host::settings() const { return impl_->settings; }
void* Host::symbol(const char* name) const { return impl_->library.symbol(name); }

std::optional<uint32_t> Host::registeredPluginVersion() const { return impl_->pluginVersion; }
std::vector<std::string> Host::resolvedNames() const { return impl_->resolvedNames; }
// A reference to the host's own list, not a copy: it changes with later registrations and must not
// be used after the Host is gone.
const std::vector<REALclassDefinition*>& Host::classes() const { return impl_->classes; }
const std::vector<REALmoduleDefinition*>& Host::modules() const { return impl_->modules; }
const std::vector<REALmethodDefinition*>& Host::globalMethods() const { return impl_->globalMethods; }

REALclassDefinition* Host::findClass(std::string_view name) const { return impl_->findClass(name); }

REALmoduleDefinition* Host::findModule(std::string_view name) const {
  for (REALmoduleDefinition* record : impl_->modules)
    if (record->name && name == record->name) return record;
  return nullptr;
}

// Searches the instance methods only; shared ones have their own table and findSharedMethod. Null
// can mean an unknown class, no match or an ambiguous name.
const REALmethodDefinition* Host::findMethod(std::string_view cls, std::string_view declOrName) const {
  const REALclassDefinition* record = findClass(cls);
  if (!record) return nullptr;
  const REALmethodDefinition* found = nullptr;
  int matches = 0;
  detail::FindIn(record->methods, record->methodCount, declOrName, found, matches);
  return detail::Pick(declOrName, found, matches);
}

const REALmethodDefinition* Host::findSharedMethod(std::string_view cls, std::string_view declOrName) const {
  const REALclassDefinition* record = findClass(cls);
  if (!record) return nullptr;
  const REALmethodDefinition* found = nullptr;
  int matches = 0;
  detail::FindIn(record->sharedMethods, record->sharedMethodCount, declOrName, found, matches);
  return detail::Pick(declOrName, found, matches);
}

// One count runs over all modules and the global methods, so a name found once in each of two
// modules is ambiguous and gives null. For a full declaration, modules win over global methods.
const REALmethodDefinition* Host::findGlobalMethod(std::string_view declOrName) const {
  const REALmethodDefinition* found = nullptr;
  int matches = 0;
  for (const REALmoduleDefinition* module : impl_->modules)
    detail::FindIn(module->methods, module->methodCount, declOrName, found, matches);
  for (const REALmethodDefinition* method : impl_->globalMethods) detail::FindIn(method, 1, declOrName, found, matches);
  return detail::Pick(declOrName, found, matches);
}

namespace {
// Properties are matched by their exact name alone, and the first match wins; there is no check
// for ambiguity as there is for methods.
const REALproperty* FindProperty(const REALproperty* properties, uint64_t count, std::string_view name) {
  if (!properties) return nullptr;
  for (uint64_t i = 0; i < count; ++i)
    if (properties[i].name && name == properties[i].name) return &properties[i];
  return nullptr;
}
}  // namespace

const REALproperty* Host::findProperty(std::string_view cls, std::string_view name) const {
  const REALclassDefinition* record = findClass(cls);
  return record ? FindProperty(record->properties, record->propertyCount, name) : nullptr;
}

const REALproperty* Host::findSharedProperty(std::string_view cls, std::string_view name) const {
  const REALclassDefinition* record = findClass(cls);
  return record ? FindProperty(record->sharedProperties, record->sharedPropertyCount, name) : nullptr;
}

const REALproperty* Host::findModuleProperty(std::string_view module, std::string_view name) const {
  const REALmoduleDefinition* record = findModule(module);
  return record ? FindProperty(record->properties, record->propertyCount, name) : nullptr;
}

std::vector<std::string> Host::logLines() const { return impl_->log.lines(); }
void Host::clearLog() { impl_->log.clear(); }

LedgerReport Host::ledger() const { return impl_->report(); }
// Hands over the list and leaves an empty one, so each misuse is reported by one call only.
std::vector<std::string> Host::takeMisuses() { return std::exchange(impl_->misuses, {}); }
long Host::newInstanceRequests() const { return impl_->newInstanceRequests; }

}  // namespace xhost
