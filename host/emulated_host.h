// The emulated Xojo runtime: loads a fresh private copy of a plug-in library,
// answers its resolver, keeps the records it registers, plays the host's
// objects, strings, exceptions and memory blocks, and keeps a ledger of every
// reference it hands out so that a leak or a double release is seen.
//
// One Host is live at a time in a process: the resolver the plug-in receives
// is a plain function pointer, so host entries find their Host through a
// process-wide pointer that the live Host sets and clears.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin_sdk.h"

namespace xhost {

// The N-th request (counted from 1) fails; once, or from then on.
struct FailAt {
  long nth = 0;  // 0: never
  bool persistent = false;
};

// What a host entry throws in place of answering, as a host's own C++ code
// can (its allocator failing, a check of its own): the exception unwinds from
// the host's frames into the plug-in's. The entry does nothing of its work.
enum class Thrown {
  BadAlloc,      // std::bad_alloc
  RuntimeError,  // std::runtime_error with the message below
  NotStandard,   // an int: no std::exception at all
};
struct ThrowFrom {
  std::string entry{};  // the entry's resolver name; empty: none throws
  Thrown thrown = Thrown::RuntimeError;
  FailAt at{1};  // counts the plug-in's calls of that entry since the load
};
inline constexpr const char kThrownMessage[] = "thrown by the host";
inline constexpr int kThrownNumber = 20;

struct Settings {
  // Answered by "REALGetRBVersion"; nullopt: that entry is absent.
  std::optional<double> version = 2024.0;
  // Answered by "REALinRuntime"; nullopt: that entry is absent.
  std::optional<bool> inRuntime = false;
  // Call REALPluginMain with a nil resolver.
  bool nilResolver = false;
  // VOKDEBUG while REALPluginMain runs; nullopt: unset.
  std::optional<std::string> vokdebug{};
  // Entry names the resolver answers with nil.
  std::set<std::string, std::less<>> missing{};

  // Fault switches.
  std::set<std::string, std::less<>> refuseClasses{};// "PluginNewInstance" gives nil for these
  FailAt failNewInstance{};                          // counts every "PluginNewInstance" request
  int64_t memoryBlockSizeDelta = 0;                  // blocks are made this much larger (or smaller)
  bool memoryBlockNoPointer = false;                 // "memoryBlockGetPtr" answers nil
  bool memoryBlockNoConstructor = false;             // "REALLoadObjectMethod" finds no constructor
  bool memoryBlockConstructorRaises = false;         // the constructor raises an OutOfMemoryException
  ThrowFrom throwFrom{};
};

// Raised by the host's own API on misuse (unknown class, no such method,
// a call whose arguments fit no declaration) and when a library cannot load.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Host;

// One reference to a host object (nil allowed). Copying takes another
// reference; destruction releases it through the host, so a test that
// drops its values leaves nothing behind in the ledger.
class ObjectRef {
 public:
  ObjectRef() = default;
  static ObjectRef adopt(REALobject handle);  // takes over a reference already held
  static ObjectRef retain(REALobject handle);  // takes a new reference
  ObjectRef(const ObjectRef&);
  ObjectRef(ObjectRef&&) noexcept;
  ObjectRef& operator=(ObjectRef);
  ~ObjectRef();

  REALobject get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // The variable itself, for a ByRef argument: the callee may release what
  // it holds and store a new handle with its own reference.
  REALobject* slot() { return &handle_; }
  REALobject release();  // gives up the reference without unlocking

 private:
  REALobject handle_ = nullptr;
};

// One reference to a host string (nil allowed); the same rules as ObjectRef.
class StringRef {
 public:
  StringRef() = default;
  static StringRef adopt(REALstring handle);
  static StringRef retain(REALstring handle);
  StringRef(const StringRef&);
  StringRef(StringRef&&) noexcept;
  StringRef& operator=(StringRef);
  ~StringRef();

  REALstring get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  std::string bytes() const;  // the bytes as stored; empty for nil
  uint32_t encoding() const;  // the encoding label; 0xFFFF for nil or unlabelled
  std::string utf8() const;   // the text converted to UTF-8

 private:
  REALstring handle_ = nullptr;
};

struct Nothing {
  bool operator==(const Nothing&) const = default;
};
struct Ptr {
  void* address = nullptr;
};
// A ByRef argument: the caller's variable.
struct ByRef {
  ObjectRef* variable;
};

// A value as host code holds it. An ObjectRef holding nil is Nil.
using Value = std::variant<Nothing, double, int64_t, bool, Ptr, ObjectRef, StringRef, ByRef>;

// A parsed declaration: "Name(a as double, byref b as CGRectVOK, c as double = 0.0) as Type".
struct Parameter {
  std::string name;
  std::string type;  // as written: "double", "integer", "boolean", "Ptr", "String", a class name
  bool byRef = false;
  std::optional<std::string> defaultValue;  // the text after '='
};
struct Declaration {
  std::string name;
  std::vector<Parameter> parameters;
  std::string returnType;  // empty: no result
  size_t requiredCount() const;
  // What invoke works out once from the types (kinds, libffi's description
  // of the call); it is remade when the types no longer read as it recorded.
  mutable std::shared_ptr<const void> callPlan{};
};
Declaration ParseDeclaration(std::string_view text);  // throws HostError when malformed

struct ExceptionInfo {
  std::string className;
  std::optional<std::string> message;  // UTF-8; nullopt when "Message" is nil or unset
  int64_t errorNumber = 0;
  bool errorNumberSet = false;
};

struct LedgerReport {
  std::vector<std::string> leaks;           // references still held, with what they point to
  std::vector<std::string> doubleReleases;  // released more often than referenced
  std::vector<std::string> unknownReleases; // handles the host never made
  std::vector<std::string> corruptions;     // guard bytes overwritten, writes after free
  // Calls a real host would crash on or silently lose: a nil handle given to
  // an entry that takes one, an exception raised over a pending one.
  std::vector<std::string> misuses;
  bool clean() const;
  std::string describe() const;  // one line per fault, for a test failure message
};

class Host {
 public:
  // Copies the library to a private file, loads that copy and calls
  // REALPluginMain with this host's resolver (or nil). Throws HostError with
  // the loader's reason when the library cannot be loaded or has no entry.
  // Standard error is captured while the Host lives: see logLines().
  explicit Host(const std::string& libraryPath, Settings settings = {});
  ~Host();  // releases what the host itself holds, unloads the copy, removes it
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host* current();  // the live Host, or nil
  const Settings& settings() const;
  void* symbol(const char* name) const;  // dlsym in the loaded copy, or nil

  // What the plug-in did at start-up.
  std::optional<uint32_t> registeredPluginVersion() const;  // argument of "RegisterPluginVersion"
  std::vector<std::string> resolvedNames() const;           // every name the plug-in asked for, in order
  const std::vector<REALclassDefinition*>& classes() const;  // in registration order, kept by address
  const std::vector<REALmoduleDefinition*>& modules() const;
  const std::vector<REALmethodDefinition*>& globalMethods() const;  // registered one by one
  REALclassDefinition* findClass(std::string_view name) const;     // nil when not registered
  REALmoduleDefinition* findModule(std::string_view name) const;
  // Exact declaration, or a name when no '(' and no " as " are in it: the
  // method of that name (nil when none or several).
  const REALmethodDefinition* findMethod(std::string_view cls, std::string_view declOrName) const;
  const REALmethodDefinition* findSharedMethod(std::string_view cls, std::string_view declOrName) const;
  const REALproperty* findProperty(std::string_view cls, std::string_view name) const;
  const REALproperty* findSharedProperty(std::string_view cls, std::string_view name) const;
  const REALproperty* findModuleProperty(std::string_view module, std::string_view name) const;
  const REALmethodDefinition* findGlobalMethod(std::string_view declOrName) const;  // module or global

  // The plug-in's log: every line it wrote to standard error since the load.
  std::vector<std::string> logLines() const;
  void clearLog();

  // Objects. newInstance is "PluginNewInstance" as the plug-in sees it (no
  // constructor runs, data filled with a pattern, fault switches apply).
  ObjectRef newInstance(std::string_view className);
  // "New ClassName(args)": an instance and the constructor the arguments fit.
  ObjectRef construct(std::string_view className, std::vector<Value> args = {});
  std::string className(REALobject object) const;
  bool isA(REALobject object, std::string_view className) const;  // exceptions derive from RuntimeException
  void* instanceData(REALobject object) const;                      // the bytes behind the 48-byte header

  // Calls by declaration, with the calling shapes of registered functions.
  // declOrName is an exact declaration or a name; with a name the arguments
  // choose among the overloads (count, then type). Defaults are filled in from
  // the declaration. An Integer converts to a Double parameter, a MemoryBlock
  // to a Ptr parameter. Throws HostError when no declaration fits.
  Value call(REALobject self, std::string_view declOrName, std::vector<Value> args = {});
  // The same with the class named, so that self may be Nil (as host code can
  // call a method on a Nil variable of that class); call forwards here.
  Value callMethod(std::string_view cls, REALobject self, std::string_view declOrName, std::vector<Value> args = {});
  Value callShared(std::string_view cls, std::string_view declOrName, std::vector<Value> args = {});
  Value callGlobal(std::string_view declOrName, std::vector<Value> args = {});
  Value getProperty(REALobject self, std::string_view name);
  void setProperty(REALobject self, std::string_view name, Value value);
  Value getPropertyOf(std::string_view cls, REALobject self, std::string_view name);  // self may be Nil
  void setPropertyOf(std::string_view cls, REALobject self, std::string_view name, Value value);
  Value getModuleProperty(std::string_view module, std::string_view name);
  void setModuleProperty(std::string_view module, std::string_view name, Value value);
  // The lowest level: call a registered function through libffi.
  Value invoke(REALproc function, const Declaration& declaration, REALobject* self, std::vector<Value> args);

  // Exceptions: a raised exception stays pending until taken.
  bool exceptionPending() const;
  ObjectRef takeException();  // nil when none is pending
  ExceptionInfo exceptionInfo(REALobject exception) const;
  // What a script sets on an exception it makes (Message, ErrorNumber).
  void setExceptionMessage(REALobject exception, std::string_view message);
  void setExceptionErrorNumber(REALobject exception, int64_t number);

  // Strings and memory blocks, as host code makes and reads them.
  StringRef newString(std::string_view bytes, uint32_t encoding);
  ObjectRef newMemoryBlock(int64_t size);  // constructed, zero-filled
  std::span<uint8_t> memoryBlockBytes(REALobject block) const;

  // The ledger: faults so far, and references still held (the host's own,
  // such as a pending exception, do not count).
  LedgerReport ledger() const;
  // The misuses so far, taken out of the ledger: a test that expects the
  // plug-in to misuse an entry says so by taking them.
  std::vector<std::string> takeMisuses();

  // Counters for fault sweeps.
  long newInstanceRequests() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Helpers for tests and tools.
double AsDouble(const Value& value);  // double or integer; throws HostError otherwise
int64_t AsInteger(const Value& value);
bool AsBool(const Value& value);
const ObjectRef& AsObject(const Value& value);
const StringRef& AsString(const Value& value);
std::string Describe(const Value& value);  // a short text for messages

}  // namespace xhost
