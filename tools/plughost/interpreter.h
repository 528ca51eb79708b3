// Runs a bound script against the loaded plug-in: every call goes through
// the host's libffi invoke with the declaration the binder chose, every
// object a call gives is owned by the script value that holds it, and a host
// exception pending after a call unwinds to the nearest matching Catch.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ast.h"
#include "emulated_host.h"
#include "registry.h"

namespace plughost {

struct PtrValue {
  void* address = nullptr;
};

// A value as the script holds it; Nil is an ObjectRef holding nil.
using Value = std::variant<std::monostate, int64_t, double, bool, std::string, PtrValue, xhost::ObjectRef>;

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

 private:
  struct Raised;
  class SlotsGuard;

  void ExecBlock(const Block& block);
  void Exec(const Stmt& statement);
  void ExecAssign(const Stmt& statement);
  void ExecFor(const Stmt& statement);
  void ExecTry(const Stmt& statement);

  Value Eval(const Expr& expr);
  const Value& Borrow(const Expr& expr, Value& holder);
  Value EvalPrimitive(const Expr& expr);
  Value EvalBinary(const Expr& expr);
  Value Arithmetic(const Expr& expr, const Value& left, const Value& right);
  bool Compare(const Expr& expr, const Value& left, const Value& right);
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
  std::string Text(const Value& value, int line, bool printing);
  std::string ConvertToString(REALobject object, int line);
  std::span<uint8_t> BlockBytes(const Value& block, int line);
  int64_t Offset(const Expr& expr, const Value& block, size_t width);
  Value Default(const Type& type) const;

  xhost::Host& host_;
  const Registry& registry_;
  const Program& program_;
  std::ostream& out_;
  std::function<void()> beforePrint_;
  std::vector<Value> slots_;
};

}  // namespace plughost
