// The compiled form of the script's running code. Each node of the bound
// tree that a method or a loop runs is compiled once into a closure: a
// function pointer chosen from the node's target, operator and types, with
// its operands inline ("Integer local + Integer constant", "Double element
// of an array variable", "call a script Function with Integer arguments"),
// so running it makes no switch on the node's kind. A node without a
// compiled form becomes a closure that hands it to the tree's own
// evaluation, which is always right, only slower.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "interpreter.h"

namespace plughost {

struct Code;
struct CallCode;
struct ForCode;
struct DoCode;
struct SelectCode;

// One operand of a closure, as its function reads it.
union Operand {
  const Code* code;
  const Code* const* list;
  int64_t integer;
  double number;
  int slot;
  const std::vector<int>* slots;  // a block's own variables
  const CallCode* call;
  const ForCode* loop;
  const DoCode* doLoop;
  const SelectCode* select;
};

using IntegerRun = int64_t (*)(Interpreter&, const Code&);
using DoubleRun = double (*)(Interpreter&, const Code&);
using BooleanRun = bool (*)(Interpreter&, const Code&);
using StatementRun = Interpreter::Flow (*)(Interpreter&, const Code&);
using ValueRun = Value (*)(Interpreter&, const Code&);

// A closure: what it runs, its two operands, the node it was made from (for
// the tree's fallback and the few slow paths that still hand their node to
// the tree: an array element or a field of Me not of its type, For's head)
// and its line.
struct Code {
  union {
    IntegerRun integer;
    DoubleRun number;
    BooleanRun boolean;
    StatementRun statement;
    ValueRun value;
  } run;
  Operand a{}, b{};
  union {
    const Expr* expr;
    const Stmt* stmt;
  } node{};
  int32_t line = 0;
  int32_t count = 0;  // how many a list operand holds

  int64_t Integer(Interpreter& in) const { return run.integer(in, *this); }
  double Number(Interpreter& in) const { return run.number(in, *this); }
  bool Boolean(Interpreter& in) const { return run.boolean(in, *this); }
  Interpreter::Flow Statement(Interpreter& in) const { return run.statement(in, *this); }
  plughost::Value Value(Interpreter& in) const { return run.value(in, *this); }
};
static_assert(sizeof(Code) <= 40, "a closure is its function, two operands, its node and its line");

// An If of one branch, or a While, whose condition compares two Integers:
// the comparison is the closure itself (its operands in a and b, its node
// the condition), the blocks beside it.
struct BranchCode : Code {
  const Code* then = nullptr;       // the If's block, the While's body
  const Code* otherwise = nullptr;  // the If's Else
};

// A script Function called with numbers: each argument worked out straight
// into its parameter's slot of the new frame.
struct CallArgument {
  const Code* code;
  int slot;
  bool integer;  // else a Double
};
struct CallCode {
  const Function* function;
  mutable const Code* body = nullptr;  // compiled when first called: a Function may call itself
  std::vector<CallArgument> arguments;
  // A method called through its object's class: the last two it reached,
  // and their bodies.
  mutable const Function* reached[2] = {};
  mutable const Code* bodies[2] = {};
};

// For over a number: the bounds compiled where they are Integers of the
// counter's type, else worked out by the tree once per loop.
struct ForCode {
  const Code* from = nullptr;
  const Code* to = nullptr;
  const Code* step = nullptr;
  const Code* body = nullptr;
  std::vector<int> own;  // the counter, when the loop declares it
};

struct DoCode {
  const Code* top = nullptr;  // either may be missing
  const Code* bottom = nullptr;
  const Code* body = nullptr;
  bool topUntil = false;  // Until, not While: the loop ends when it holds
  bool bottomUntil = false;
};

// Select Case on an Integer against Integers.
struct CaseCode {
  CaseTest::Kind kind;
  Op op;
  const Code* low;  // nullptr: the constant value
  const Code* high;
  int64_t value;
};
struct SelectCode {
  const Code* subject = nullptr;
  struct Clause {
    std::vector<CaseCode> tests;
    const Code* body;
  };
  std::vector<Clause> clauses;
  const Code* otherwise = nullptr;
};

// Lets go of the values of a block's variables when the block ends, also
// when an exception leaves it.
class Interpreter::SlotsGuard {
 public:
  SlotsGuard(Interpreter& in, const std::vector<int>& slots) : frame_(in.frame_), slots_(slots) {}
  ~SlotsGuard() {
    for (int slot : slots_) frame_[slot] = std::monostate{};
  }
  SlotsGuard(const SlotsGuard&) = delete;
  SlotsGuard& operator=(const SlotsGuard&) = delete;

 private:
  Value* frame_;
  const std::vector<int>& slots_;
};

// A script method's frame for the length of its call: pushed on the frame
// stack once the call depth and the machine stack allow it, entered once
// its parameters are in, left and let go when the call ends, also by an
// exception.
class Interpreter::CallFrame {
 public:
  CallFrame(Interpreter& in, const Function& function, int line) : in_(in), size_(static_cast<size_t>(function.frameSize)) {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const size_t used = in.stackBase_ && in.stackBase_ > here ? static_cast<size_t>(in.stackBase_ - here) : 0;
    if (in.callDepth_ >= kMaxCallDepth || used > in.stackBudget_) in.Overflow(function, line);
    slots_ = in.frames_.Push(size_);
  }
  ~CallFrame() {
    if (entered_) {
      in_.frame_ = saved_;
      --in_.callDepth_;
    }
    in_.frames_.Pop(slots_, size_);
  }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  Value* slots() const { return slots_; }
  void Enter() {
    saved_ = in_.frame_;
    in_.frame_ = slots_;
    ++in_.callDepth_;
    entered_ = true;
  }

 private:
  Interpreter& in_;
  size_t size_;
  Value* slots_;
  Value* saved_ = nullptr;
  bool entered_ = false;
};

// The compiled code of one run, made as the run first reaches each method
// and each loop the tree runs; it refers to the tree's nodes, which outlive it.
class CodeStore {
 public:
  explicit CodeStore(const Program& program) : program_(program) {}
  CodeStore(const CodeStore&) = delete;
  CodeStore& operator=(const CodeStore&) = delete;

  const Code& Body(const Function& function);
  const Code& Loop(const Stmt& loop);  // a For, While or Do

 private:
  friend struct Compiler;
  const Program& program_;
  std::unordered_map<const void*, const Code*> compiled_;
  NodeArena codes_;  // closures are plain records: the arena ends them all at once
  std::vector<std::unique_ptr<const Code*[]>> lists_;
  std::vector<std::unique_ptr<CallCode>> calls_;
  std::vector<std::unique_ptr<ForCode>> loops_;
  std::vector<std::unique_ptr<DoCode>> doLoops_;
  std::vector<std::unique_ptr<SelectCode>> selects_;
};

}  // namespace plughost
