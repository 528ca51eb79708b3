// Runs a bound script against the loaded plug-in: every call goes through
// the host's libffi invoke with the declaration the binder chose, every
// object a call gives is owned by the script value that holds it, and a host
// exception pending after a call unwinds to the nearest matching Catch.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ast.h"
#include "crash_report.h"
#include "emulated_host.h"
#include "registry.h"
#include "script_string.h"

namespace plughost {

struct PtrValue {
  void* address = nullptr;
};

// The value types that are no numbers: a Color's AA RR GG BB, a Currency's
// ten-thousandths.
struct ColorValue {
  int64_t argb = 0;
};
struct CurrencyValue {
  int64_t scaled = 0;
  static constexpr int64_t kScale = 10000;
};

// What a script shares by reference: one pointer to a T with a count. The
// count is the run's alone (a run is one thread), so a plain integer, and
// the reference is one pointer, so that a Value stays at 16 bytes. What the
// last release does is T's: Release is defined for each.
template <typename T>
class Counted {
 public:
  Counted() = default;
  explicit Counted(T* held) : held_(held) {}  // takes the one count a new T has
  static Counted Make() { return Counted(new T); }
  Counted(const Counted& other) : held_(other.held_) {
    if (held_) ++held_->refs;
  }
  Counted(Counted&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  Counted& operator=(const Counted& other) {
    Counted(other).swap(*this);
    return *this;
  }
  Counted& operator=(Counted&& other) noexcept {
    Counted(std::move(other)).swap(*this);
    return *this;
  }
  ~Counted() {
    if (held_) Release(held_);
  }
  void swap(Counted& other) noexcept { std::swap(held_, other.held_); }

  T* get() const { return held_; }
  T* operator->() const { return held_; }
  T& operator*() const { return *held_; }
  explicit operator bool() const { return held_ != nullptr; }

 private:
  static void Release(T* held);
  T* held_ = nullptr;
};

// An array as the script holds it: shared, never copied, as in Xojo.
struct ArrayData;
using ArrayRef = Counted<ArrayData>;
// An object of a script class. When the count reaches zero the object's
// Destructor runs, then it goes.
struct ScriptObject;
using ScriptRef = Counted<ScriptObject>;
// A Dictionary.
struct DictionaryData;
using DictionaryRef = Counted<DictionaryData>;
class Interpreter;
// Their last releases, beside the types they let go (script_objects.cpp,
// script_dictionary.cpp).
template <>
void ScriptRef::Release(ScriptObject* object);
template <>
void DictionaryRef::Release(DictionaryData* data);

struct Value;
// A ByRef parameter's slot: the caller's variable.
struct Alias {
  Value* to = nullptr;
};

// A value as the script holds it; Nil is an ObjectRef holding nil.
using ValueBase = std::variant<std::monostate, int64_t, double, bool, Str, PtrValue, xhost::ObjectRef, ArrayRef,
                               Alias, ScriptRef, ColorValue, CurrencyValue, DictionaryRef>;
struct Value : ValueBase {
  using ValueBase::ValueBase;
  using ValueBase::operator=;
};

struct ArrayData {
  std::vector<Value> items;
  uint32_t refs = 1;
};

// A weak reference to a script object (WeakAddressOf's receiver, a
// running Timer): it keeps the allocation, not the object, which goes as
// its last counted reference does.
class ScriptWeak {
 public:
  ScriptWeak() = default;
  explicit ScriptWeak(const ScriptRef& object);
  ScriptWeak(const ScriptWeak&) = delete;
  ScriptWeak& operator=(const ScriptWeak&) = delete;
  ScriptWeak(ScriptWeak&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ScriptWeak& operator=(ScriptWeak&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ScriptWeak();
  ScriptRef Lock() const;  // the object while it lives, else Nil
  ScriptObject* get() const { return object_; }

 private:
  ScriptObject* object_ = nullptr;
};

// A handler AddHandler gave one of an object's events: the method and its
// receiver, held (AddressOf) or not (WeakAddressOf); none for a global
// or shared method.
struct AddedHandler {
  int event;
  const Function* method;
  ScriptRef receiver;
  ScriptWeak weakReceiver;
  bool weak = false;
};

// A Dictionary's entries in the order they were added, found by their
// keys' identity: a number by its value (1 and 1.0 are one key), text
// without regard to letter case, as Xojo's Dictionary compares them, an
// object by its reference.
struct DictionaryData {
  std::vector<std::pair<Value, Value>> entries;
  std::unordered_map<std::string, size_t> index;  // identity to place in entries
  uint32_t refs = 1;

  static std::string Identity(const Value& key);
  const Value* Find(const Value& key) const;
  void Set(Value key, Value value);
  bool Remove(const Value& key);
};

struct ScriptObject {
  uint32_t refs = 1;
  bool dying = false;  // its Destructor has run or is running
  const ClassRecord* cls;
  Interpreter* run;    // which runs its Destructor
  std::vector<Value> fields;  // in slot order
  std::vector<AddedHandler> handlers;
  uint32_t weaks = 0;   // ScriptWeaks that point here
  bool gone = false;    // let go of, the allocation kept for its ScriptWeaks
  // For a class that inherits one of the host's exception classes: the
  // host's exception it is, which holds its Message and ErrorNumber and
  // travels to a Catch as a plug-in's exception does.
  xhost::ObjectRef base;
};
static_assert(sizeof(Value) <= 16, "a script value is a payload and its kind");

template <>
inline void ArrayRef::Release(ArrayData* data) {
  if (--data->refs == 0) delete data;
}

// An Assert that did not hold: where, and what was expected and given; or
// a line Assert.Message wrote, which fails nothing.
struct AssertFailure {
  int line = 0;
  std::string message;
  bool note = false;
};

class BuiltinCall;
class CodeStore;

// A number of a numeric variable read as a Double: an Integer or a
// Currency widened.
double AsNumber(const Value& value);

// Integer arithmetic wraps, as it does in Xojo.
inline int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

// A value stored into a sized integer keeps its low bits.
[[gnu::always_inline]] inline int64_t Narrow(int64_t value, const Type& type) {
  if (type.bits >= 64) return value;
  const uint64_t mask = (uint64_t{1} << type.bits) - 1;
  const uint64_t low = static_cast<uint64_t>(value) & mask;
  if (type.isUnsigned) return static_cast<int64_t>(low);
  const uint64_t sign = uint64_t{1} << (type.bits - 1);
  return static_cast<int64_t>((low ^ sign) - sign);
}

// The kinds of Value that hold a reference (any kind with a destructor of
// its own), one bit per kind's index: a frame's pop tests a bit instead of
// visiting every slot.
template <size_t... Kind>
constexpr uint32_t ReferenceKinds(std::index_sequence<Kind...>) {
  return ((std::is_trivially_destructible_v<std::variant_alternative_t<Kind, ValueBase>> ? 0u : 1u << Kind) | ...);
}
static_assert(std::variant_size_v<ValueBase> <= 32);
inline constexpr uint32_t kReferenceKinds = ReferenceKinds(std::make_index_sequence<std::variant_size_v<ValueBase>>{});

// Call frames, taken from chunks that stay where they are (a ByRef
// parameter points into its caller's frame) and handed out again call
// after call, so a call allocates nothing.
class FrameStack {
 public:
  Value* Push(size_t count) {
    if (current_ < chunks_.size()) {
      Chunk& chunk = chunks_[current_];
      if (chunk.used + count <= chunk.size) {
        Value* frame = chunk.values.get() + chunk.used;
        chunk.used += count;
        return frame;
      }
    }
    return PushInNextChunk(count);
  }
  // Lets go of the frame's values; the frame is the top one. What holds a
  // reference is let go now; a number left behind is overwritten by the
  // declaration or parameter that next uses its slot.
  void Pop(Value* frame, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const size_t kind = frame[i].index();
      if (kind == std::variant_npos || (kReferenceKinds >> kind & 1u)) frame[i] = std::monostate{};
    }
    chunks_[current_].used -= count;
    while (current_ > 0 && chunks_[current_].used == 0) --current_;
  }

 private:
  struct Chunk {
    std::unique_ptr<Value[]> values;
    size_t size = 0, used = 0;
  };
  Value* PushInNextChunk(size_t count);
  std::vector<Chunk> chunks_;
  size_t current_ = 0;
};

class Interpreter {
 public:
  // beforePrint runs before each line the script prints (the tool uses it
  // to pass on the plug-in's log lines in order).
  Interpreter(xhost::Host& host, const Registry& registry, const Program& program, std::ostream& out,
              std::function<void()> beforePrint = {});
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Throws RunError, also for an exception that no Catch took:
  // "uncaught NilObjectException: pointer is nil". Every value the script
  // held has been let go when it returns or throws.
  void Run();

  // For the test runner: the top level runs and keeps its variables, then
  // Subs run by name (RunSub returns false when there is none; a Function's
  // value goes to result when one is given), then Finish lets go of
  // everything. Both run steps throw as Run does.
  void RunTopLevel();
  bool RunSub(const std::string& name, Value* result = nullptr);
  void Finish();
  // Failed Asserts so far, in order.
  const std::vector<AssertFailure>& failures() const { return failures_; }
  // Whether a Pass or a Fail was recorded since the failures were cleared:
  // a test group's test with neither is not implemented, as in XojoUnit.
  bool decided() const { return decided_; }
  void clearFailures() {
    failures_.clear();
    decided_ = false;
  }
  // A test group's test: its group and the TestResult its assertions fill,
  // as Library.BeginTest gave them. FailTestResult fails the result with
  // lines of the runner's (an exception the test raised), as Fail would.
  // TakeTestResult gives the result's state (its Result, which the test
  // may have set itself; "" without one) and Duration, and lets go of both.
  void FailTestResult(const std::vector<std::string>& lines);
  struct TestResultState {
    std::string state;
    double seconds = 0;
  };
  TestResultState TakeTestResult();
  // Writes the test runner's JUnit report to a path (Library.ExportResults):
  // "" when it was written, else why not.
  void OnExportResults(std::function<std::string(const std::string&)> write) { exportResults_ = std::move(write); }

  // How a statement ends: the next one runs, or an Exit, a Continue or a
  // Return is on its way out.
  enum class Flow { Normal, Exit, Continue, Return };

 private:
  // Calls of the script's own methods nest at most this deep (interpreter.cpp).
  static constexpr int kMaxCallDepth = 10000;
  // Me is the first slot of an instance method's frame (the binder declares it first).
  static constexpr int kMeSlot = 0;

  friend class BuiltinCall;
  friend struct Engine;  // the compiled code's closures (compile.cpp)
  struct Raised;
  class SlotsGuard;
  class CallFrame;

  Flow ExecBlock(const Block& block);
  Flow Exec(const Stmt& statement);
  Flow ExecIf(const Stmt& statement);
  Flow ExecReturn(const Stmt& statement);
  [[gnu::noinline]] Flow ExecRare(const Stmt& statement);
  void ExecAssign(const Stmt& statement);
  void Append(Value& variable, const Expr& piece, int line);
  Flow ExecForEach(const Stmt& statement);
  Flow ExecSelect(const Stmt& statement);
  Flow ExecTry(const Stmt& statement);
  bool Ends(Flow& flow, LoopKind kind);
  [[noreturn, gnu::noinline]] void RaiseNew(const char* className, const std::string& message, int line);
  [[noreturn]] void Uncaught(Raised& raised);
  void AppUnhandled(const Raised& raised);
  [[noreturn]] void RaiseStop(int line);
  // IsA of a script class (record) or of a host one (className).
  bool IsOf(const Value& value, const std::string& className, const ClassRecord* record, int line);
  void InitException(REALobject exception, const std::vector<ExprPtr>& args, int line);
  // Where a variable lives: a global, a slot of the running method, or the
  // caller's variable behind a ByRef parameter.
  Value& Storage(const Expr& variable) {
    Value& slot = (variable.global ? globals_.data() : frame_)[variable.slot];
    return variable.aliased ? *std::get<Alias>(slot).to : slot;
  }
  Value CallScript(const Expr& expr);
  void RunScript(const Expr& expr);
  // Runs a script method or function: self in its Me slot, its parameters
  // worked out from args or, for a setter, given.
  void RunFunction(const Function& function, const Value* self, const std::vector<ExprPtr>& args,
                   Value* given, int line);
  Value Result(const Function& function);
  // After a method's body: what its Return left, or nothing.
  void Returned(const Function& function, Flow flow) {
    jump_ = LoopKind::Any;
    if (flow != Flow::Return || !function.returns) returnValue_ = std::monostate{};
  }
  // Script classes.
  friend ScriptRef;
  void Destroy(ScriptObject* object);
  void Free(ScriptObject* object);
  void FreeCycles();
  // The object a member is of: Me, or the receiver worked out into holder.
  const Value& SelfOf(const Expr& expr, Value& holder);
  Value& FieldOf(const Expr& expr, Value& holder);
  Value CallScriptMethod(const Expr& expr);
  Value NewScriptObject(const Expr& expr);
  // An object of the class, its constructor (nil: none) run with the
  // arguments worked out from args or, when given, those values.
  Value NewScriptObject(const ClassRecord& record, const Function* constructor, const std::vector<ExprPtr>& args,
                        Value* given, int line);
  // An object where its class is not expected, through its class's
  // Operator_Convert Function that gives to; nothing when it has none.
  std::optional<Value> ConvertScriptObject(const ScriptRef& object, const Type& to, int line);
  Value RaiseScriptEvent(const Expr& expr);
  void ExecHandler(const Stmt& statement);
  const Function* AddedHandlerOf(const ScriptObject& object, int event, ScriptRef& receiver) const;
  void InitializeClasses();
  template <typename T>
  T CallScriptFor(const Expr& expr);
  Value& Element(const Expr& expr, Value& holder);
  Value& VariableElement(const Expr& expr);
  Value& ItemAt(std::vector<Value>& items, int64_t index, int line) {
    if (index < 0 || static_cast<uint64_t>(index) >= items.size()) OutOfBounds(index, items.size(), line);
    return items[static_cast<size_t>(index)];
  }
  [[noreturn, gnu::noinline]] void OutOfBounds(int64_t index, size_t size, int line);

  // A number without the variant around it, for the arithmetic that loops
  // spend their time in.
  struct Number {
    bool integer;
    int64_t i;
    double d;
    double real() const { return integer ? static_cast<double>(i) : d; }
  };
  Number EvalNumber(const Expr& expr);
  int64_t EvalInteger(const Expr& expr);
  double EvalDouble(const Expr& expr);
  double EvalReal(const Expr& expr) {
    return expr.type.is(TypeKind::Integer) ? static_cast<double>(EvalInteger(expr)) : EvalDouble(expr);
  }
  [[gnu::noinline]] Number ElementNumber(const Expr& expr);
  static int Order(const Number& left, const Number& right, bool& unordered);
  bool MatchesNumber(const CaseTest& test, const Number& subject);
  bool EvalBool(const Expr& expr);
  Value NumberValue(const Number& n) const { return n.integer ? Value{n.i} : Value{n.d}; }
  void StoreNumber(Value& slot, const Number& n, const Type& to, int line);

  Value Eval(const Expr& expr);
  const Value& Borrow(const Expr& expr, Value& holder);
  [[gnu::noinline]] Value EvalRare(const Expr& expr);
  [[noreturn, gnu::noinline]] void Overflow(const Function& function, int line);
  Value EvalPrimitive(const Expr& expr);
  Value EvalBinary(const Expr& expr);
  Value Arithmetic(const Expr& expr, const Value& left, const Value& right);
  int64_t IntegerArithmetic(const Expr& expr, int64_t left, int64_t right);
  Value CurrencyArithmetic(const Expr& expr, const Value& left, const Value& right);
  int64_t IntegerDivision(const Expr& expr, int64_t left, int64_t right);
  [[noreturn, gnu::noinline]] static void DivisionByZero(Op op, int line);
  bool Compare(Op op, const Value& left, const Value& right);
  Value EvalBuiltin(const Expr& expr);
  Value CallMethod(const Expr& expr);
  Value CallOperator(const Expr& expr);
  Value Construct(const Expr& expr);
  Value GetProperty(const Expr& expr);
  // A plug-in property of the object, or a shared one when object is nil.
  xhost::Value HostProperty(REALobject object, const std::string& owner, const PropertyInfo& property, int line);
  void SetHostProperty(REALobject object, const std::string& owner, const PropertyInfo& property, Value value,
                       int line);

  std::vector<xhost::Value> HostArguments(const Method& method, const std::vector<ExprPtr>& args);
  Value Invoke(const Expr& expr, const Method& method, REALobject* self, std::vector<xhost::Value> args);
  void CheckRaised(const Expr& expr);

  Value Convert(Value value, const Type& to, int line);
  xhost::Value ToHost(Value value);
  Value FromHost(xhost::Value value, int line);
  std::string Text(const Value& value, int line, bool printing, const Type* type = nullptr);
  std::string ConvertToString(REALobject object, int line);
  std::string ExceptionText(const std::string& className, REALobject exception, int line);
  std::span<uint8_t> BlockBytes(const Value& block, int line);
  int64_t Offset(const Expr& expr, const Value& block, size_t width);
  Value Default(const Type& type) const;

  xhost::Host& host_;
  const Registry& registry_;
  const Program& program_;
  std::ostream& out_;
  std::function<void()> beforePrint_;
  std::vector<Value> globals_;
  Value* frame_;  // the running method's slots; the globals' at the top level
  FrameStack frames_;
  std::unique_ptr<CodeStore> code_;  // the methods and loops compiled so far
  Value returnValue_;
  LoopKind jump_ = LoopKind::Any;  // which loop an Exit or Continue on its way out means
  uint16_t jumpLevels_ = 0;        // the loops it ends on its way to the one it names
  bool closing_ = false;           // being destroyed: a script object's Destructor no longer runs
  std::unordered_set<ScriptObject*> objects_;  // every script object alive, for the ones a cycle keeps
  int callDepth_ = 0;
  const char* stackBase_ = nullptr;
  size_t stackBudget_ = 0;
  xhost::crash::Context& crash_;  // where a crash or time-out report finds the script's line
  std::vector<AssertFailure> failures_;
  std::vector<ScriptWeak> timers_;  // the run's Timers, which the event loop runs when they are due
  bool lastAssertFailed_ = false;  // Assert.Failed: kept from test to test
  bool decided_ = false;           // a Pass or a Fail since clearFailures
  ScriptRef testGroup_;            // the running test's group, and
  ScriptRef testResult_;           // its result, in a test group's run
  const void* stopRaised_ = nullptr;  // what Fail raised to stop the test (StopTestOnFail)
  std::function<std::string(const std::string&)> exportResults_;  // OnExportResults
  // Each group's Assert object and the group, neither kept by the other
  // (the group holds its Assert).
  std::vector<std::pair<ScriptWeak, ScriptWeak>> asserts_;
};

}  // namespace plughost
