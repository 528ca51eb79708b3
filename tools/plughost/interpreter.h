// Runs a bound script against the loaded plug-in: every call goes through
// the host's libffi invoke with the declaration the binder chose, every
// object a call gives is owned by the script value that holds it, and a host
// exception pending after a call unwinds to the nearest matching Catch.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ast.h"
#include "crash_report.h"
#include "emulated_host.h"
#include "registry.h"

namespace plughost {

struct PtrValue {
  void* address = nullptr;
};

struct ArrayData;
using ArrayRef = std::shared_ptr<ArrayData>;  // arrays are shared, never copied, as in Xojo
struct Value;
// A ByRef parameter's slot: the caller's variable.
struct Alias {
  Value* to = nullptr;
};

// A value as the script holds it; Nil is an ObjectRef holding nil.
using ValueBase =
    std::variant<std::monostate, int64_t, double, bool, std::string, PtrValue, xhost::ObjectRef, ArrayRef, Alias>;
struct Value : ValueBase {
  using ValueBase::ValueBase;
  using ValueBase::operator=;
};

struct ArrayData {
  std::vector<Value> items;
};

// An Assert that did not hold: where, and what was expected and given.
struct AssertFailure {
  int line = 0;
  std::string message;
};

class BuiltinCall;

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
  // Subs run by name (RunSub returns false when there is none), then Finish
  // lets go of everything. Both run steps throw as Run does.
  void RunTopLevel();
  bool RunSub(const std::string& name);
  void Finish();
  // Failed Asserts so far, in order.
  const std::vector<AssertFailure>& failures() const { return failures_; }
  void clearFailures() { failures_.clear(); }

 private:
  friend class BuiltinCall;
  struct Raised;
  class SlotsGuard;
  enum class Flow { Normal, Exit, Continue, Return };

  Flow ExecBlock(const Block& block);
  Flow Exec(const Stmt& statement);
  [[gnu::noinline]] Flow ExecRare(const Stmt& statement);
  void ExecAssign(const Stmt& statement);
  Flow ExecFor(const Stmt& statement);
  Flow ExecForEach(const Stmt& statement);
  Flow ExecDo(const Stmt& statement);
  Flow ExecSelect(const Stmt& statement);
  Flow ExecTry(const Stmt& statement);
  bool Ends(Flow& flow, LoopKind kind);
  [[noreturn, gnu::noinline]] void RaiseNew(const char* className, const std::string& message, int line);
  [[noreturn]] void Uncaught(Raised& raised);
  // Where a variable lives: a global, a slot of the running method, or the
  // caller's variable behind a ByRef parameter.
  Value& Storage(const Expr& variable) {
    Value& slot = (variable.global ? globals_ : *frame_)[static_cast<size_t>(variable.slot)];
    return variable.aliased ? *std::get<Alias>(slot).to : slot;
  }
  Value CallScript(const Expr& expr);
  Value& Element(const Expr& expr, Value& holder);

  // A number without the variant around it, for the arithmetic that loops
  // spend their time in.
  struct Number {
    bool integer;
    int64_t i;
    double d;
    double real() const { return integer ? static_cast<double>(i) : d; }
  };
  Number EvalNumber(const Expr& expr);
  Value NumberValue(const Number& n) const { return n.integer ? Value{n.i} : Value{n.d}; }
  void StoreNumber(Value& slot, const Number& n, const Type& to, int line);

  Value Eval(const Expr& expr);
  const Value& Borrow(const Expr& expr, Value& holder);
  [[gnu::noinline]] Value EvalRare(const Expr& expr);
  [[noreturn, gnu::noinline]] void Overflow(const Function& function, int line);
  Value EvalPrimitive(const Expr& expr);
  Value EvalBinary(const Expr& expr);
  Value Arithmetic(const Expr& expr, const Value& left, const Value& right);
  bool Compare(Op op, const Value& left, const Value& right);
  Value EvalBuiltin(const Expr& expr);
  Value CallMethod(const Expr& expr);
  Value CallOperator(const Expr& expr);
  Value Construct(const Expr& expr);
  Value GetProperty(const Expr& expr);

  std::vector<xhost::Value> HostArguments(const Method& method, const std::vector<const Expr*>& args);
  Value Invoke(const Expr& expr, const Method& method, REALobject* self, std::vector<xhost::Value> args);
  void CheckRaised(const Expr& expr);

  Value Convert(Value value, const Type& to, int line);
  xhost::Value ToHost(Value value);
  Value FromHost(xhost::Value value, int line);
  std::string Text(const Value& value, int line, bool printing, const Type* type = nullptr);
  std::string ConvertToString(REALobject object, int line);
  std::span<uint8_t> BlockBytes(const Value& block, int line);
  int64_t Offset(const Expr& expr, const Value& block, size_t width);
  Value Default(const Type& type) const;

  xhost::Host& host_;
  const Registry& registry_;
  const Program& program_;
  std::ostream& out_;
  std::function<void()> beforePrint_;
  std::vector<Value> globals_;
  std::vector<Value>* frame_ = &globals_;
  Value returnValue_;
  LoopKind jump_ = LoopKind::Any;  // which loop an Exit or Continue on its way out means
  int callDepth_ = 0;
  const char* stackBase_ = nullptr;
  size_t stackBudget_ = 0;
  xhost::crash::Context& crash_;  // where a crash or time-out report finds the script's line
  std::vector<AssertFailure> failures_;
};

}  // namespace plughost
