// The closures the compiled code runs (code.h), one function for each
// node's target, operator and types and for the shapes of its operands;
// compile.cpp chooses among them. Each does what the tree's typed
// evaluation does for its node, in the same order and with the same
// errors. A closure of a simple node (a variable, a constant, + - * \ Mod
// and comparisons of numbers, an assignment) needs nothing of its node to
// run, its slow paths included; anything else it does not expect goes to
// the tree.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "class_table.h"
#include "code.h"
#include "operators.h"

namespace plughost {

// A number or a Boolean stored in a slot that most likely holds one of its
// kind already; any other value is stored whole.
template <typename T>
[[gnu::always_inline]] inline void Put(Value& slot, T value) {
  if constexpr (std::is_same_v<T, Value>) {
    slot = std::move(value);
  } else {
    if (T* held = std::get_if<T>(&slot))
      *held = value;
    else
      slot = value;
  }
}

// Where an operand is read from.
enum class Shape : uint8_t { Node, Local, Global, Constant };

// A comparison of two numbers of one kind. A NaN makes every comparison
// but <> false, as the tree decides it.
template <Op O, typename T>
inline bool Ordered(T l, T r) {
  if constexpr (O == Op::Equal) return l == r;
  if constexpr (O == Op::NotEqual) return l != r;
  if constexpr (O == Op::Less) return l < r;
  if constexpr (O == Op::LessEqual) return l <= r;
  if constexpr (O == Op::Greater) return l > r;
  return l >= r;
}

// The closures. A friend of the interpreter: they read its frame and
// globals and call its slow paths.
struct Engine {
  using Flow = Interpreter::Flow;

  static Value* Slots(Interpreter& in, Shape place) { return place == Shape::Global ? in.globals_.data() : in.frame_; }

  // A plain variable's value that is not of the kind its closure reads
  // first, as the tree reads it: a Double variable may hold an Integer or
  // a Currency; anything else is the same fault it is in the tree.
  template <typename T>
  [[gnu::noinline]] static T Held(const Value& value) {
    if constexpr (std::is_same_v<T, double>)
      return AsNumber(value);
    else
      return std::get<T>(value);
  }

  // --- Integers.

  // An operand of a number type (a or b, by Side): its closure, its
  // constant, or its variable read in place.
  template <typename T, Shape S, int Side>
  [[gnu::always_inline]] static T OperandOf(Interpreter& in, const Code& c) {
    const Operand& o = Side == 0 ? c.a : c.b;
    if constexpr (S == Shape::Node) {
      return Get<T>(in, *o.code);
    } else if constexpr (S == Shape::Constant) {
      if constexpr (std::is_same_v<T, int64_t>)
        return o.integer;
      else
        return o.number;
    } else {
      const Value& slot = Slots(in, S)[o.slot];
      if (const T* held = std::get_if<T>(&slot)) [[likely]]
        return *held;
      return Held<T>(slot);
    }
  }
  template <Shape S, int Side>
  [[gnu::always_inline]] static int64_t IntegerOperand(Interpreter& in, const Code& c) {
    return OperandOf<int64_t, S, Side>(in, c);
  }
  template <Shape S, int Side>
  [[gnu::always_inline]] static double DoubleOperand(Interpreter& in, const Code& c) {
    return OperandOf<double, S, Side>(in, c);
  }

  template <Op O>
  [[gnu::always_inline]] static int64_t IntegerOperation(const Code& c, int64_t l, int64_t r) {
    const uint64_t a = static_cast<uint64_t>(l), b = static_cast<uint64_t>(r);
    if constexpr (O == Op::Add) return Wrap(a + b);
    if constexpr (O == Op::Subtract) return Wrap(a - b);
    if constexpr (O == Op::Multiply) return Wrap(a * b);
    if (r == 0) [[unlikely]]
      Interpreter::DivisionByZero(O, c.line);
    // By -1, which would trap for the smallest Integer: it wraps round.
    if (r == -1) [[unlikely]]
      return O == Op::Modulo ? 0 : Wrap(0 - a);
    return O == Op::Modulo ? l % r : l / r;
  }

  template <Op O, Shape L, Shape R>
  [[gnu::always_inline]] static int64_t IntegerBinaryOf(Interpreter& in, const Code& c) {
    const int64_t l = IntegerOperand<L, 0>(in, c);
    const int64_t r = IntegerOperand<R, 1>(in, c);
    return IntegerOperation<O>(c, l, r);
  }

  template <Op O, Shape L, Shape R>
  static int64_t IntegerBinary(Interpreter& in, const Code& c) {
    return IntegerBinaryOf<O, L, R>(in, c);
  }

  static int64_t IntegerConstant(Interpreter&, const Code& c) { return c.a.integer; }

  static int64_t IntegerNegate(Interpreter& in, const Code& c) {
    return Wrap(0 - static_cast<uint64_t>(c.a.code->Integer(in)));
  }

  // A node the tree works out, by its type.
  template <typename T>
  static T Tree(Interpreter& in, const Code& c) {
    if constexpr (std::is_same_v<T, int64_t>) return in.EvalInteger(*c.node.expr);
    if constexpr (std::is_same_v<T, double>) return in.EvalDouble(*c.node.expr);
    if constexpr (std::is_same_v<T, bool>) return in.EvalBool(*c.node.expr);
  }

  // A variable of a number type or Boolean, read in its slot (a).
  template <typename T, Shape S>
  static T Variable(Interpreter& in, const Code& c) {
    const Value& slot = Slots(in, S)[c.a.slot];
    if (const T* held = std::get_if<T>(&slot)) [[likely]]
      return *held;
    return Held<T>(slot);
  }

  // --- Array elements: the array in a variable (slot in count), the index
  // a closure (a). As the tree reads one: the variable is read again after
  // the index is worked out, so the array needs no reference of its own.
  template <Shape S>
  [[gnu::always_inline]] static Value& Element(Interpreter& in, const Code& c) {
    if (!std::get<ArrayRef>(Slots(in, S)[c.count])) in.RaiseNew("NilObjectException", "the array is Nil", c.line);
    const int64_t index = c.a.code->Integer(in);
    const ArrayRef& data = std::get<ArrayRef>(Slots(in, S)[c.count]);
    if (!data) in.RaiseNew("NilObjectException", "the array is Nil", c.line);
    return in.ItemAt(data->items, index, c.line);
  }

  template <Shape S>
  static int64_t IntegerElement(Interpreter& in, const Code& c) {
    if (const int64_t* held = std::get_if<int64_t>(&Element<S>(in, c))) [[likely]]
      return *held;
    return in.ElementNumber(*c.node.expr).i;
  }

  template <Shape S>
  static double DoubleElement(Interpreter& in, const Code& c) {
    if (const double* held = std::get_if<double>(&Element<S>(in, c))) [[likely]]
      return *held;
    return in.ElementNumber(*c.node.expr).real();
  }

  template <Shape S>
  static bool BooleanElement(Interpreter& in, const Code& c) {
    if (const bool* held = std::get_if<bool>(&Element<S>(in, c))) [[likely]]
      return *held;
    return std::get<bool>(in.Eval(*c.node.expr));
  }

  template <Shape S>
  static Value ValueElement(Interpreter& in, const Code& c) {
    return Element<S>(in, c);
  }

  static Value ValueTree(Interpreter& in, const Code& c) { return in.Eval(*c.node.expr); }

  // A field of the running method's own object, written without Me.
  static int64_t IntegerFieldOfMe(Interpreter& in, const Code& c) {
    const Value& field = std::get<ScriptRef>(in.frame_[Interpreter::kMeSlot])->fields[static_cast<size_t>(c.a.slot)];
    if (const int64_t* held = std::get_if<int64_t>(&field)) [[likely]]
      return *held;
    return in.EvalInteger(*c.node.expr);
  }

  // --- Doubles.

  template <Op O, Shape L, Shape R>
  [[gnu::always_inline]] static double DoubleBinaryOf(Interpreter& in, const Code& c) {
    const double l = DoubleOperand<L, 0>(in, c);
    const double r = DoubleOperand<R, 1>(in, c);
    if constexpr (O == Op::Add) return l + r;
    if constexpr (O == Op::Subtract) return l - r;
    if constexpr (O == Op::Multiply) return l * r;
    return l / r;
  }

  template <Op O, Shape L, Shape R>
  static double DoubleBinary(Interpreter& in, const Code& c) {
    return DoubleBinaryOf<O, L, R>(in, c);
  }

  static double DoubleConstant(Interpreter&, const Code& c) { return c.a.number; }

  static double DoubleNegate(Interpreter& in, const Code& c) { return -c.a.code->Number(in); }
  static double IntegerAsDouble(Interpreter& in, const Code& c) { return static_cast<double>(c.a.code->Integer(in)); }

  // --- Booleans.

  template <Op O, Shape L, Shape R>
  [[gnu::always_inline]] static bool IntegerCompareOf(Interpreter& in, const Code& c) {
    const int64_t l = IntegerOperand<L, 0>(in, c);
    const int64_t r = IntegerOperand<R, 1>(in, c);
    return Ordered<O>(l, r);
  }

  template <Op O, Shape L, Shape R>
  static bool IntegerCompare(Interpreter& in, const Code& c) {
    return IntegerCompareOf<O, L, R>(in, c);
  }

  template <Op O, Shape L, Shape R>
  static bool DoubleCompare(Interpreter& in, const Code& c) {
    const double l = DoubleOperand<L, 0>(in, c);
    const double r = DoubleOperand<R, 1>(in, c);
    return Ordered<O>(l, r);
  }

  static bool BooleanConstant(Interpreter&, const Code& c) { return c.a.integer != 0; }

  static bool BooleanNot(Interpreter& in, const Code& c) { return !c.a.code->Boolean(in); }
  // And and Or look at their right side only when they must.
  static bool BooleanAnd(Interpreter& in, const Code& c) { return c.a.code->Boolean(in) && c.b.code->Boolean(in); }
  static bool BooleanOr(Interpreter& in, const Code& c) { return c.a.code->Boolean(in) || c.b.code->Boolean(in); }
  static bool BooleanXor(Interpreter& in, const Code& c) {
    const bool l = c.a.code->Boolean(in);
    return l != c.b.code->Boolean(in);
  }

  // --- Calls of the script's Functions with numbers for arguments.

  // Runs a method whose frame has its parameters (and Me) in, and gives
  // its result as the tree's typed calls read it: what its Return left, or 0.
  template <typename T>
  [[gnu::always_inline]] static T Run(Interpreter& in, Interpreter::CallFrame& frame, const Function& function,
                                      const Code& body) {
    frame.Enter();
    in.Returned(function, body.Statement(in));
    const T* held = std::get_if<T>(&in.returnValue_);
    const T result = held ? *held : T{};
    in.returnValue_ = std::monostate{};
    return result;
  }

  template <typename T>
  static T CallScript(Interpreter& in, const Code& c) {
    const CallCode& call = *c.a.call;
    const Function& function = *call.function;
    Interpreter::CallFrame frame(in, function, c.line);
    Value* slots = frame.slots();
    for (const CallArgument& argument : call.arguments) {
      if (argument.integer)
        Put<int64_t>(slots[argument.slot], argument.code->Integer(in));
      else
        Put<double>(slots[argument.slot], argument.code->Number(in));
    }
    if (!call.body) call.body = &in.code_->Body(function);
    return Run<T>(in, frame, function, *call.body);
  }

  // A method without arguments of a script object (the variable in count,
  // or Me), through its class's method table when slot b is one.
  template <typename T, bool OnMe, Shape S>
  static T CallMethod(Interpreter& in, const Code& c) {
    const CallCode& call = *c.a.call;
    // The object is held for the call: the method may let go of the variable's.
    Value holder;
    if constexpr (!OnMe) holder = Slots(in, S)[c.count];
    const Value& self = OnMe ? in.frame_[Interpreter::kMeSlot] : holder;
    const ScriptRef* object = std::get_if<ScriptRef>(&self);
    if (!OnMe && (!object || !object->get())) in.RaiseNew("NilObjectException", "the object is Nil", c.line);
    const Function& function =
        c.b.slot >= 0 ? *std::get<ScriptRef>(self)->cls->table[static_cast<size_t>(c.b.slot)].method : *call.function;
    Interpreter::CallFrame frame(in, function, c.line);
    frame.slots()[function.selfSlot] = self;
    const Code* body = call.reached[0] == &function ? call.bodies[0] : call.reached[1] == &function ? call.bodies[1] : nullptr;
    if (!body) {
      body = &in.code_->Body(function);
      call.reached[1] = std::exchange(call.reached[0], &function);
      call.bodies[1] = std::exchange(call.bodies[0], body);
    }
    return Run<T>(in, frame, function, *body);
  }

  // --- Statements. Each names its line for a crash or time-out report.

  static Flow Block(Interpreter& in, const Code& c) {
    for (const Code* const* s = c.a.list; s != c.a.list + c.count; ++s) {
      const Flow flow = (*s)->Statement(in);
      if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
  }

  // A block that declares variables lets go of them when it ends, also
  // when an exception leaves it.
  static Flow BlockWithSlots(Interpreter& in, const Code& c) {
    Interpreter::SlotsGuard guard(in, *c.b.slots);
    return Block(in, c);
  }

  static Flow StatementTree(Interpreter& in, const Code& c) { return in.Exec(*c.node.stmt); }

  static Flow AssignTree(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    in.ExecAssign(*c.node.stmt);
    return Flow::Normal;
  }

  static Flow ReturnTree(Interpreter& in, const Code& c) { return in.ExecReturn(*c.node.stmt); }

  // What a closure gives, by the kind of its result.
  template <typename T>
  [[gnu::always_inline]] static T Get(Interpreter& in, const Code& code) {
    if constexpr (std::is_same_v<T, int64_t>) return code.Integer(in);
    if constexpr (std::is_same_v<T, double>) return code.Number(in);
    if constexpr (std::is_same_v<T, bool>) return code.Boolean(in);
    if constexpr (std::is_same_v<T, Value>) return code.Value(in);
  }

  // A variable (slot in a) given a number, a Boolean or a value that needs
  // no conversion, an object of its own class say (b).
  template <typename T, Shape S>
  static Flow Assign(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    T value = Get<T>(in, *c.b.code);
    Put<T>(Slots(in, S)[c.a.slot], std::move(value));
    return Flow::Normal;
  }

  // A variable (slot in count) given the result of an operation, worked
  // out in the same closure: "x = x \ 2", "sum = sum + a(i) * b(j)".
  template <typename T, Op O, Shape S, Shape L, Shape R>
  static Flow AssignBinary(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    T value;
    if constexpr (std::is_same_v<T, int64_t>)
      value = IntegerBinaryOf<O, L, R>(in, c);
    else
      value = DoubleBinaryOf<O, L, R>(in, c);
    Put<T>(Slots(in, S)[c.count], value);
    return Flow::Normal;
  }

  // An array element given a value (b): the value first, then the element,
  // as the tree does it.
  template <typename T, Shape S>
  static Flow StoreElement(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const T value = Get<T>(in, *c.b.code);
    Put<T>(Element<S>(in, c), value);
    return Flow::Normal;
  }

  // An Integer field (slot in b) of the object in a variable (slot in
  // count) given a value (a).
  template <Shape S>
  static Flow StoreIntegerField(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const int64_t value = c.a.code->Integer(in);
    const ScriptRef* object = std::get_if<ScriptRef>(&Slots(in, S)[c.count]);
    if (!object || !object->get()) in.RaiseNew("NilObjectException", "the object is Nil", c.line);
    Put<int64_t>((*object)->fields[static_cast<size_t>(c.b.slot)], value);
    return Flow::Normal;
  }

  // If: conditions and blocks in turn in a, the Else's block in b.
  static Flow If(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    for (int i = 0; i < c.count; ++i)
      if (c.a.list[2 * i]->Boolean(in)) return c.a.list[2 * i + 1]->Statement(in);
    return c.b.code ? c.b.code->Statement(in) : Flow::Normal;
  }

  // If and While on a comparison of two Integers (BranchCode).
  template <Op O, Shape L, Shape R>
  static Flow IfCompare(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const BranchCode& branch = static_cast<const BranchCode&>(c);
    if (IntegerCompareOf<O, L, R>(in, c)) return branch.then->Statement(in);
    return branch.otherwise ? branch.otherwise->Statement(in) : Flow::Normal;
  }

  template <Op O, Shape L, Shape R>
  static Flow WhileCompare(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const BranchCode& loop = static_cast<const BranchCode&>(c);
    while (IntegerCompareOf<O, L, R>(in, c)) {
      Flow flow = loop.then->Statement(in);
      if (Ends(in, flow, LoopKind::While)) return flow;
    }
    return Flow::Normal;
  }

  template <typename T>
  static Flow Return(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    if constexpr (std::is_same_v<T, int64_t>)
      Put<int64_t>(in.returnValue_, c.a.code->Integer(in));
    else
      Put<double>(in.returnValue_, c.a.code->Number(in));
    return Flow::Return;
  }

  // After a loop's body: whether the loop ends here (Interpreter::Ends).
  [[gnu::always_inline]] static bool Ends(Interpreter& in, Flow& flow, LoopKind kind) {
    return flow != Flow::Normal && in.Ends(flow, kind);
  }

  // While: the condition in a, the body in b.
  static Flow While(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    while (c.a.code->Boolean(in)) {
      Flow flow = c.b.code->Statement(in);
      if (Ends(in, flow, LoopKind::While)) return flow;
    }
    return Flow::Normal;
  }

  static Flow Do(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const DoCode& loop = *c.a.doLoop;
    for (;;) {
      if (loop.top && loop.top->Boolean(in) == loop.topUntil) break;
      Flow flow = loop.body->Statement(in);
      if (Ends(in, flow, LoopKind::Do)) return flow;
      if (loop.bottom && loop.bottom->Boolean(in) == loop.bottomUntil) break;
    }
    return Flow::Normal;
  }

  // A bound of an Integer For: compiled where it is an Integer, else as
  // the tree works it out.
  static int64_t Bound(Interpreter& in, const Code* code, const Expr& bound, const Type& type, int line) {
    if (code) return Narrow(code->Integer(in), type);
    return std::get<int64_t>(in.Convert(in.Eval(bound), type, line));
  }

  static Flow ForInteger(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const int line = c.line;
    const LoopHead& head = *c.node.stmt->head;
    const ForCode& loop = *c.a.loop;
    const Type& type = head.loopType;
    Interpreter::SlotsGuard guard(in, loop.own);
    const int64_t start = Bound(in, loop.from, *head.from, type, line);
    const int64_t end = Bound(in, loop.to, *head.to, type, line);
    int64_t step = head.step ? Bound(in, loop.step, *head.step, type, line) : 1;
    if (step == 0) throw RunError(line, "a For loop with a Step of 0 never ends");
    if (head.downTo) step = Wrap(0 - static_cast<uint64_t>(step));
    Value& variable = in.Storage(*head.loopVar);
    variable = start;
    for (;;) {
      // The body may change the counter: read it back every trip.
      const int64_t* counter = std::get_if<int64_t>(&variable);
      const int64_t i = counter ? *counter : 0;
      if (step > 0 ? i > end : i < end) break;
      Flow flow = loop.body->Statement(in);
      if (Ends(in, flow, LoopKind::For)) return flow;
      // A counter that would pass the largest (or smallest) Integer has
      // passed the end too: the loop ends instead of wrapping round.
      counter = std::get_if<int64_t>(&variable);
      int64_t next = 0;
      if (!counter || __builtin_add_overflow(*counter, step, &next) || Narrow(next, type) != next) break;
      *std::get_if<int64_t>(&variable) = next;
    }
    return Flow::Normal;
  }

  static Flow ForDouble(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const int line = c.line;
    const LoopHead& head = *c.node.stmt->head;
    const ForCode& loop = *c.a.loop;
    Interpreter::SlotsGuard guard(in, loop.own);
    const Value start = in.Convert(in.Eval(*head.from), head.loopType, line);
    const double end = std::get<double>(in.Convert(in.Eval(*head.to), head.loopType, line));
    double step = head.step ? std::get<double>(in.Convert(in.Eval(*head.step), head.loopType, line)) : 1.0;
    if (step == 0) throw RunError(line, "a For loop with a Step of 0 never ends");
    if (head.downTo) step = -step;
    Value& variable = in.Storage(*head.loopVar);
    variable = start;
    for (;;) {
      const double d = std::get<double>(variable);
      if (!(step > 0 ? d <= end : d >= end)) break;
      Flow flow = loop.body->Statement(in);
      if (Ends(in, flow, LoopKind::For)) return flow;
      variable = std::get<double>(variable) + step;
    }
    return Flow::Normal;
  }

  // Select Case on an Integer against Integers, tested in order.
  static bool Matches(Interpreter& in, const CaseCode& test, int64_t subject) {
    const int64_t low = test.low ? test.low->Integer(in) : test.value;
    switch (test.kind) {
      case CaseTest::Value:
        return subject == low;
      case CaseTest::Range:
        return subject >= low && subject <= test.high->Integer(in);
      default:
        return Holds(OperatorOf(test.op), subject < low ? -1 : subject > low ? 1 : 0);
    }
  }

  static Flow SelectInteger(Interpreter& in, const Code& c) {
    in.crash_.scriptLine = c.line;
    const SelectCode& select = *c.a.select;
    const int64_t subject = select.subject->Integer(in);
    for (const SelectCode::Clause& clause : select.clauses)
      for (const CaseCode& test : clause.tests)
        if (Matches(in, test, subject)) return clause.body->Statement(in);
    return select.otherwise ? select.otherwise->Statement(in) : Flow::Normal;
  }
};

}  // namespace plughost
