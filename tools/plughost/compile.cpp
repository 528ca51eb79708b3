// Compiles the bound tree into closures (code.h, closures.h). A closure is
// chosen for a node's target, operator and types, and for the shape of its
// operands (another closure, a local or global variable, a constant), so
// "Integer local + Integer constant" is one function with its slot and its
// constant inline. Anything without a closure of its own goes to the tree
// (EvalInteger, EvalDouble, EvalBool, Exec), so it behaves as it always did.
#include <algorithm>
#include <memory>
#include <vector>

#include "closures.h"
#include "text.h"

namespace plughost {

namespace {

// A variable read or written in its slot: not a ByRef parameter's alias.
bool Plain(const Expr& e) { return e.target == Target::Variable && !e.aliased; }
// Only meaningful for an expression Plain accepts: the answer picks which array of slots
// Engine::Slots indexes, the running frame or the globals, and e.slot is an index into that one.
Shape Place(const Expr& variable) { return variable.global ? Shape::Global : Shape::Local; }

// Calls pick(<template arguments>) for the run-time choice: the closure
// templates of closures.h are instantiated for every operator and shape, and the
// compiler takes the one that fits.
template <class Pick>
auto ByShape(Shape shape, Pick pick) {
  // A switch over run-time values ending in calls with different template arguments only compiles
  // when each call returns the same type. That is why the lambdas passed in spell out a return
  // type such as IntegerRun. Constant is handled after the switch, so that all paths return.
  switch (shape) {
    case Shape::Node:
      return pick.template operator()<Shape::Node>();
    case Shape::Local:
      return pick.template operator()<Shape::Local>();
    case Shape::Global:
      return pick.template operator()<Shape::Global>();
    case Shape::Constant:
      break;
  }
  return pick.template operator()<Shape::Constant>();
}

template <class Pick>
auto ByShapes(Shape left, Shape right, Pick pick) {
  // Left is settled first, then right inside it, which instantiates pick for all 16 pairs of
  // shapes. A pick must therefore compile even for pairs its caller never asks for.
  return ByShape(left, [&]<Shape L>() { return ByShape(right, [&]<Shape R>() { return pick.template operator()<L, R>(); }); });
}

template <class Pick>
auto ByArithmetic(Op op, Pick pick) {
  // What is not listed ends as Modulo without complaint, so a caller has to make sure the operator
  // is arithmetic before it comes here; the callers do so with IntegerOperator or DoubleOperator.
  switch (op) {
    case Op::Add:
      return pick.template operator()<Op::Add>();
    case Op::Subtract:
      return pick.template operator()<Op::Subtract>();
    case Op::Multiply:
      return pick.template operator()<Op::Multiply>();
    case Op::Divide:
      return pick.template operator()<Op::Divide>();
    case Op::IntegerDivide:
      return pick.template operator()<Op::IntegerDivide>();
    default:
      break;
  }
  return pick.template operator()<Op::Modulo>();
}

template <class Pick>
auto ByComparison(Op op, Pick pick) {
  // As with ByArithmetic there is no error path: an operator outside the first five is taken for
  // GreaterEqual. Callers test comparison() first.
  switch (op) {
    case Op::Equal:
      return pick.template operator()<Op::Equal>();
    case Op::NotEqual:
      return pick.template operator()<Op::NotEqual>();
    case Op::Less:
      return pick.template operator()<Op::Less>();
    case Op::LessEqual:
      return pick.template operator()<Op::LessEqual>();
    case Op::Greater:
      return pick.template operator()<Op::Greater>();
    default:
      break;
  }
  return pick.template operator()<Op::GreaterEqual>();
}

}  // namespace

// Chooses each node's closure.
struct Compiler {
  // Closures, operand lists and call records all go into the store, so a Compiler can be a
  // temporary made for one method or loop while the pointers it handed out stay good as long as
  // the store does.
  CodeStore& store;

  // Sets the node and the line only. The caller must still set the member of run that matches how
  // the closure will be called, since run has no starting value and calling through another member
  // would use the wrong signature.
  Code* Make(const Expr& e) {
    Code* code = store.codes_.New<Code>();
    code->node.expr = &e;
    code->line = e.pos.line;
    return code;
  }
  // Fills the other member of the node union. A closure that reads node.stmt, such as
  // StatementTree or ForInteger, has to be made here, and one that reads node.expr, such as Tree,
  // from an expression.
  Code* Make(const Stmt& s) {
    Code* code = store.codes_.New<Code>();
    code->node.stmt = &s;
    code->line = s.pos.line;
    return code;
  }
  const Code* const* List(const std::vector<const Code*>& codes) {
    // Each list is an allocation of its own, so the pointer returned stays valid when lists_ grows
    // and moves its elements.
    auto& list = store.lists_.emplace_back(std::make_unique<const Code*[]>(codes.size()));
    std::copy(codes.begin(), codes.end(), list.get());
    return list.get();
  }

  // The shape an operand is read in: a constant (of the operation's kind)
  // or a variable read in place, else its own closure.
  static Shape ShapeOf(const Expr& e, TypeKind kind) {
    // The literal has to be of the operation's own kind, because OperandOf reads a constant
    // straight from o.integer or o.number. In x * 2 with x a Double, the 2 is an Integer literal,
    // so it gets the shape Node and Real turns it into a constant closure of 2.0.
    if (e.target == Target::Primitive && e.kind == ExprKind::Integer && kind == TypeKind::Integer) return Shape::Constant;
    if (e.target == Target::Primitive && e.kind == ExprKind::Double && kind == TypeKind::Double) return Shape::Constant;
    // The variable's type must match too: an Integer variable in a Double operation becomes a
    // Node, so that IntegerAsDouble converts it instead of its slot being read as a Double.
    if (Plain(e) && e.type.is(kind)) return Place(e);
    return Shape::Node;
  }

  Operand IntegerOperand(const Expr& e, Shape shape) {
    // Fills just the union member that OperandOf reads for this shape. The same shape must later
    // be given as the template argument, or the closure would take a slot number for a pointer or
    // the reverse.
    Operand o{};
    if (shape == Shape::Node)
      o.code = Integer(e);
    else if (shape == Shape::Constant)
      o.integer = e.integer;
    else
      o.slot = e.slot;
    return o;
  }
  Operand DoubleOperand(const Expr& e, Shape shape) {
    // Same pairing of shape and member as IntegerOperand. The Node case goes through Real, not
    // Double, so an Integer operand arrives converted.
    Operand o{};
    if (shape == Shape::Node)
      o.code = Real(e);
    else if (shape == Shape::Constant)
      o.number = e.number;
    else
      o.slot = e.slot;
    return o;
  }

  const Code* Tree(const Expr& e, IntegerRun run) {
    Code* code = Make(e);
    code->run.integer = run;
    return code;
  }

  // An element of an array variable read at an Integer index: the closure
  // for its place, or nullptr.
  template <class Pick>
  Code* ElementOf(const Expr& e, Pick pick) {
    // Returns nullptr for an array that is not read directly from a slot, for more than one index
    // and for an index that is not an Integer. Callers then fall back to the tree.
    const Expr* array = e.call().receiver;
    if (!array || !Plain(*array) || e.call().args.size() != 1 || !e.call().args[0]->type.is(TypeKind::Integer))
      return nullptr;
    Code* code = Make(e);
    // The array's slot goes into count because a is taken by the index and b must stay free for
    // the value that StoreElement writes. Engine::Element reads it from there.
    code->count = array->slot;
    code->a.code = Integer(*e.call().args[0]);
    pick(code, Place(*array));
    return code;
  }

  // Expects an expression of type Integer; the callers check that. It always gives a closure: a
  // case that finds no fitting form breaks out of the switch and ends at the tree's closure on the
  // last line.
  const Code* Integer(const Expr& e) {
    Code* code = nullptr;
    switch (e.target) {
      case Target::Primitive:
        // Tested before the width below, so a literal becomes a constant whatever the width of its
        // type.
        if (e.kind == ExprKind::Integer) {
          code = Make(e);
          code->run.integer = &Engine::IntegerConstant;
          code->a.integer = e.integer;
          return code;
        }
        // Sized results are narrowed on the tree's path.
        if (e.type.bits < 64) break;
        // Only the result's width has been tested at this point. The operands may be of a sized
        // Integer type, since both sides are read as int64_t either way.
        if (e.kind == ExprKind::Binary && IntegerOperator(e.op) && e.left->type.is(TypeKind::Integer) &&
            e.right->type.is(TypeKind::Integer)) {
          Shape l = ShapeOf(*e.left, TypeKind::Integer), r = ShapeOf(*e.right, TypeKind::Integer);
          // A constant is kept inline on the right side only. For 10 - x the left becomes a Node
          // holding an IntegerConstant closure of 10, while x - 10 keeps its 10 in b. The change
          // must come before IntegerOperand, which fills the union by the shape it is given.
          if (l == Shape::Constant) l = Shape::Node;
          code = Make(e);
          code->a = IntegerOperand(*e.left, l);
          code->b = IntegerOperand(*e.right, r);
          // ByArithmetic instantiates this for Op::Divide as well, and IntegerOperation has no
          // case of its own for it. The tree's closure takes that place, and it can run because
          // Make has set the node.
          code->run.integer = ByArithmetic(e.op, [&]<Op O>() -> IntegerRun {
            if constexpr (O == Op::Divide)
              return &Engine::Tree<int64_t>;
            else
              return ByShapes(l, r, []<Shape L, Shape R>() -> IntegerRun { return &Engine::IntegerBinary<O, L, R>; });
          });
          return code;
        }
        // IntegerNegate subtracts from 0 in unsigned arithmetic, so the smallest Integer,
        // -9223372036854775808, wraps round to itself instead of overflowing.
        if (e.kind == ExprKind::Unary && e.op == Op::Negate && e.left->type.is(TypeKind::Integer)) {
          code = Make(e);
          code->run.integer = &Engine::IntegerNegate;
          code->a.code = Integer(*e.left);
          return code;
        }
        break;
      case Target::Variable:
        if (e.aliased) break;
        code = Make(e);
        code->a.slot = e.slot;
        // Place gives only Local or Global. The shapes Node and Constant are instantiated all the
        // same, and the tree's closure is there to give them something to return.
        code->run.integer = ByShape(Place(e), []<Shape S>() -> IntegerRun {
          if constexpr (S == Shape::Local || S == Shape::Global) return &Engine::Variable<int64_t, S>;
          return &Engine::Tree<int64_t>;
        });
        return code;
      case Target::ArrayElement:
        if (Code* element = ElementOf(e, [](Code* c, Shape place) {
              c->run.integer = place == Shape::Global ? &Engine::IntegerElement<Shape::Global>
                                                      : &Engine::IntegerElement<Shape::Local>;
            }))
          return element;
        break;
      case Target::ScriptCall:
        // Call has the last word on whether the arguments can be compiled; when it gives nullptr,
        // the whole call is left to the tree, arguments included.
        if (const CallCode* call = Call(e)) {
          code = Make(e);
          code->a.call = call;
          code->run.integer = &Engine::CallScript<int64_t>;
          return code;
        }
        break;
      case Target::ScriptMethod:
        // Method fills run.integer or run.number by the expression's type. Here that type is
        // Integer, so the closure it returns fits a caller that uses Code::Integer.
        if (Code* method = Method(e)) return method;
        break;
      case Target::Field:
        // Here the slot is an index into the object's fields, not into the frame. IntegerFieldOfMe
        // finds the object in the frame's Me slot, so a field reached through another object must
        // not take this path.
        if (!e.onMe) break;
        code = Make(e);
        code->a.slot = e.slot;
        code->run.integer = &Engine::IntegerFieldOfMe;
        return code;
      default:
        break;
    }
    return Tree(e, &Engine::Tree<int64_t>);
  }

  // An expression of either number type as a Double.
  const Code* Real(const Expr& e) {
    // Everything that is not an Integer goes to Double. Keeping the split here lets operands,
    // arguments and stored values of mixed number types share one entry.
    if (!e.type.is(TypeKind::Integer)) return Double(e);
    // The literal is converted once, while compiling, with the same rounding IntegerAsDouble would
    // apply on each run: 9007199254740993 becomes 9007199254740992.0, the nearest Double.
    if (e.target == Target::Primitive && e.kind == ExprKind::Integer) {
      Code* code = Make(e);
      code->run.number = &Engine::DoubleConstant;
      code->a.number = static_cast<double>(e.integer);
      return code;
    }
    // Two closures in a row: the inner one works out the Integer, by the tree if need be, and the
    // outer one converts it. Both refer to the same node.
    Code* code = Make(e);
    code->run.number = &Engine::IntegerAsDouble;
    code->a.code = Integer(e);
    return code;
  }

  // Reached for expressions whose type is not Integer; Real sends the Integers elsewhere. Like
  // Integer it always returns a closure, the tree's if nothing else fits.
  const Code* Double(const Expr& e) {
    Code* code = nullptr;
    switch (e.target) {
      case Target::Primitive:
        if (e.kind == ExprKind::Double) {
          code = Make(e);
          code->run.number = &Engine::DoubleConstant;
          code->a.number = e.number;
          return code;
        }
        // Mixed operands are allowed, as DoubleOperand converts an Integer one. With i = 7, i /
        // 2.0 reads i through IntegerAsDouble, takes 2.0 inline and gives 7.0 / 2.0 = 3.5.
        if (e.kind == ExprKind::Binary && DoubleOperator(e.op) && e.left->type.numeric() && e.right->type.numeric()) {
          Shape l = ShapeOf(*e.left, TypeKind::Double), r = ShapeOf(*e.right, TypeKind::Double);
          if (l == Shape::Constant) l = Shape::Node;
          code = Make(e);
          code->a = DoubleOperand(*e.left, l);
          code->b = DoubleOperand(*e.right, r);
          code->run.number = ByArithmetic(e.op, [&]<Op O>() -> DoubleRun {
            if constexpr (O == Op::Modulo || O == Op::IntegerDivide)
              return &Engine::Tree<double>;
            else
              return ByShapes(l, r, []<Shape L, Shape R>() -> DoubleRun { return &Engine::DoubleBinary<O, L, R>; });
          });
          return code;
        }
        if (e.kind == ExprKind::Unary && e.op == Op::Negate && e.left->type.is(TypeKind::Double)) {
          code = Make(e);
          code->run.number = &Engine::DoubleNegate;
          code->a.code = Double(*e.left);
          return code;
        }
        break;
      case Target::Variable:
        if (e.aliased) break;
        code = Make(e);
        code->a.slot = e.slot;
        // The variable's type is not tested here. When its slot holds something other than a
        // double, Variable goes through Held, which has AsNumber make the conversion.
        code->run.number = e.global ? &Engine::Variable<double, Shape::Global> : &Engine::Variable<double, Shape::Local>;
        return code;
      case Target::ArrayElement:
        if (Code* element = ElementOf(e, [](Code* c, Shape place) {
              c->run.number = place == Shape::Global ? &Engine::DoubleElement<Shape::Global>
                                                     : &Engine::DoubleElement<Shape::Local>;
            }))
          return element;
        break;
      case Target::ScriptCall:
        if (const CallCode* call = Call(e)) {
          code = Make(e);
          code->a.call = call;
          code->run.number = &Engine::CallScript<double>;
          return code;
        }
        break;
      case Target::ScriptMethod:
        // The expression is not an Integer here, so Method has filled run.number, the member
        // Code::Number calls.
        if (Code* method = Method(e)) return method;
        break;
      default:
        break;
    }
    code = Make(e);
    code->run.number = &Engine::Tree<double>;
    return code;
  }

  // If, While and Do pass their conditions in without looking at the type, so the variable and
  // element cases test for Boolean themselves. What does not fit is worked out by EvalBool.
  const Code* Boolean(const Expr& e) {
    Code* code = nullptr;
    switch (e.target) {
      case Target::Variable:
        if (e.aliased || !e.type.is(TypeKind::Boolean)) break;
        code = Make(e);
        code->a.slot = e.slot;
        code->run.boolean = e.global ? &Engine::Variable<bool, Shape::Global> : &Engine::Variable<bool, Shape::Local>;
        return code;
      case Target::ArrayElement:
        if (!e.type.is(TypeKind::Boolean)) break;
        if (Code* element = ElementOf(e, [](Code* c, Shape place) {
              c->run.boolean = place == Shape::Global ? &Engine::BooleanElement<Shape::Global>
                                                      : &Engine::BooleanElement<Shape::Local>;
            }))
          return element;
        break;
      case Target::Primitive:
        if (e.kind == ExprKind::Boolean) {
          code = Make(e);
          code->run.boolean = &Engine::BooleanConstant;
          // Kept in the integer member because Operand has none for a Boolean; BooleanConstant
          // compares it with 0.
          code->a.integer = e.boolean ? 1 : 0;
          return code;
        }
        if (e.kind == ExprKind::Unary && e.op == Op::Not && e.left->type.is(TypeKind::Boolean)) {
          code = Make(e);
          code->run.boolean = &Engine::BooleanNot;
          code->a.code = Boolean(*e.left);
          return code;
        }
        if (e.kind != ExprKind::Binary) break;
        // Must come before the test for mixed numbers, which would also accept two Integers.
        // Compared as Doubles, 9007199254740993 and 9007199254740992 would be equal, because both
        // round to the same Double.
        if (OperatorOf(e.op).comparison() && e.left->type.is(TypeKind::Integer) && e.right->type.is(TypeKind::Integer)) {
          Shape l = ShapeOf(*e.left, TypeKind::Integer), r = ShapeOf(*e.right, TypeKind::Integer);
          // As in Integer, a left constant becomes a closure before the operands are filled.
          if (l == Shape::Constant) l = Shape::Node;
          code = Make(e);
          code->a = IntegerOperand(*e.left, l);
          code->b = IntegerOperand(*e.right, r);
          code->run.boolean = ByComparison(e.op, [&]<Op O>() -> BooleanRun {
            return ByShapes(l, r, []<Shape L, Shape R>() -> BooleanRun { return &Engine::IntegerCompare<O, L, R>; });
          });
          return code;
        }
        // At least one side is not an Integer here, so both are compared as Doubles: i < 2.5 with
        // i = 2 becomes 2.0 < 2.5, which is True.
        if (OperatorOf(e.op).comparison() && e.left->type.numeric() && e.right->type.numeric()) {
          Shape l = ShapeOf(*e.left, TypeKind::Double), r = ShapeOf(*e.right, TypeKind::Double);
          if (l == Shape::Constant) l = Shape::Node;
          code = Make(e);
          code->a = DoubleOperand(*e.left, l);
          code->b = DoubleOperand(*e.right, r);
          code->run.boolean = ByComparison(e.op, [&]<Op O>() -> BooleanRun {
            return ByShapes(l, r, []<Shape L, Shape R>() -> BooleanRun { return &Engine::DoubleCompare<O, L, R>; });
          });
          return code;
        }
        // Both sides must be Booleans. The same operators on other types go to the tree, as
        // BooleanAnd, BooleanOr and BooleanXor read their sides with Code::Boolean.
        if (e.left->type.is(TypeKind::Boolean) && e.right->type.is(TypeKind::Boolean) &&
            (e.op == Op::And || e.op == Op::Or || e.op == Op::Xor)) {
          code = Make(e);
          code->a.code = Boolean(*e.left);
          code->b.code = Boolean(*e.right);
          code->run.boolean = e.op == Op::And  ? &Engine::BooleanAnd
                              : e.op == Op::Or ? &Engine::BooleanOr
                                               : &Engine::BooleanXor;
          return code;
        }
        break;
      default:
        break;
    }
    code = Make(e);
    code->run.boolean = &Engine::Tree<bool>;
    return code;
  }

  // A call of a script Function whose parameters all take numbers by
  // value, each given: its arguments compiled; else nullptr.
  const CallCode* Call(const Expr& e) {
    const Function& function = *store.program_.functions[static_cast<size_t>(e.func)];
    const std::vector<ExprPtr>& args = e.call().args;
    // A call that leaves out an argument, or gives more than there are parameters, is the tree's
    // to sort out. Past this test, argument i belongs to parameter i.
    if (args.size() != function.params.size()) return nullptr;
    auto call = std::make_unique<CallCode>();
    call->function = &function;
    for (size_t i = 0; i < args.size(); ++i) {
      const Parameter& p = function.params[i];
      const Expr& arg = *args[i];
      // Giving up halfway is harmless: the CallCode is dropped with its unique_ptr, and the
      // argument closures already made stay in the arena without being called.
      if (p.byRef || p.paramArray || p.assigns) return nullptr;
      // An Integer parameter takes only an Integer argument and only at full width, so no
      // conversion or narrowing is needed when CallScript writes the slot. A Double parameter
      // takes either number type through Real.
      if (p.type.is(TypeKind::Integer) && p.type.bits >= 64 && arg.type.is(TypeKind::Integer))
        call->arguments.push_back({Integer(arg), p.slot, true});
      else if (p.type.is(TypeKind::Double) && !p.type.single && arg.type.numeric())
        call->arguments.push_back({Real(arg), p.slot, false});
      else
        return nullptr;
    }
    // The vector holds pointers, so the record keeps its address when the vector grows. Closures
    // keep that address for the whole run.
    return store.calls_.emplace_back(std::move(call)).get();
  }

  const Code* Block(const plughost::Block& block) {
    std::vector<const Code*> codes;
    codes.reserve(block.statements.size());
    // One statement can add several closures, as a Var with two variables does, so from here on
    // the length that counts is that of codes, not of the tree's statement list.
    for (const StmtPtr& statement : block.statements) Statement(*statement, codes);
    // A block of one statement that declares nothing is that statement.
    if (codes.size() == 1 && block.slots.empty()) return codes.front();
    // Made without a node or line, which Engine::Block and BlockWithSlots do not read. An empty
    // block gets an empty list and a count of 0, and simply ends as Flow::Normal.
    Code* code = store.codes_.New<Code>();
    code->a.list = List(codes);
    code->count = static_cast<int32_t>(codes.size());
    // Points at the tree's own vector, not a copy, and relies on the tree outliving the store.
    // BlockWithSlots hands it to the guard that clears these slots.
    code->b.slots = &block.slots;
    code->run.statement = block.slots.empty() ? &Engine::Block : &Engine::BlockWithSlots;
    return code;
  }

  // A variable given a typed value, or nullptr when its types have no
  // closure (a sized Integer, a Single, a conversion).
  Code* Store(const Stmt& s, const Expr* value, const Type& type, Shape place, int slot) {
    // A null value means a declaration without a first value. The single-closure form has to be
    // tried first, because the Integer and Double cases below would accept the same operations and
    // run them as two closures.
    if (value)
      if (Code* code = StoreOperation(s, *value, type, place, slot)) return code;
    // An object is moved into the slot unconverted, so both static types must be the same and name
    // a class of the script. An interface or a host class goes to the caller's fallback.
    if (value && type.object() && value->type.same(type) && ScriptClass(type)) {
      Code* code = Make(s);
      code->a.slot = slot;
      code->b.code = ValueOf(*value);
      code->run.statement = place == Shape::Global ? &Engine::Assign<Value, Shape::Global> : &Engine::Assign<Value, Shape::Local>;
      return code;
    }
    Code* code = Make(s);
    code->a.slot = slot;
    const bool global = place == Shape::Global;
    // The value must already be an Integer: a Double given to an Integer variable needs a
    // conversion, finds no branch here and ends in nullptr.
    if (type.is(TypeKind::Integer) && type.bits >= 64 && (!value || value->type.is(TypeKind::Integer))) {
      code->b.code = value ? Integer(*value) : Constant(s);
      code->run.statement = global ? &Engine::Assign<int64_t, Shape::Global> : &Engine::Assign<int64_t, Shape::Local>;
    } else if (type.is(TypeKind::Double) && !type.single && (!value || value->type.numeric())) {
      // Real also takes an Integer value, so a Double variable given 3 holds 3.0.
      code->b.code = value ? Real(*value) : ZeroDouble(s);
      code->run.statement = global ? &Engine::Assign<double, Shape::Global> : &Engine::Assign<double, Shape::Local>;
    } else if (type.is(TypeKind::Boolean) && (!value || value->type.is(TypeKind::Boolean))) {
      code->b.code = value ? Boolean(*value) : False(s);
      code->run.statement = global ? &Engine::Assign<bool, Shape::Global> : &Engine::Assign<bool, Shape::Local>;
    } else {
      // The caller decides what this means: Assign tries its other forms and then the tree, while
      // Var gives up its whole statement.
      return nullptr;
    }
    return code;
  }
  // A variable given the result of +, -, *, /, Mod or \ on numbers of its
  // own type, in one closure; nullptr when the value is no such operation.
  Code* StoreOperation(const Stmt& s, const Expr& value, const Type& type, Shape place, int slot) {
    // Only a built-in binary operation qualifies; a call, a plain variable or a literal goes back
    // to Store.
    if (value.target != Target::Primitive || value.kind != ExprKind::Binary) return nullptr;
    // Target, result and both operands must all be Integers, with the first two at full width,
    // because AssignBinary stores the raw int64_t without narrowing it.
    const bool integers = type.is(TypeKind::Integer) && type.bits >= 64 && value.type.is(TypeKind::Integer) &&
                          value.type.bits >= 64 && IntegerOperator(value.op) &&
                          value.left->type.is(TypeKind::Integer) && value.right->type.is(TypeKind::Integer);
    const bool doubles = type.is(TypeKind::Double) && !type.single && value.type.is(TypeKind::Double) &&
                         DoubleOperator(value.op) && value.left->type.numeric() && value.right->type.numeric();
    if (!integers && !doubles) return nullptr;
    // The closure's line is the statement's; a division by 0 names the
    // operation's, which a continued line puts apart.
    if ((value.op == Op::Modulo || value.op == Op::IntegerDivide) && value.pos.line != s.pos.line) return nullptr;
    const TypeKind kind = integers ? TypeKind::Integer : TypeKind::Double;
    Shape l = ShapeOf(*value.left, kind), r = ShapeOf(*value.right, kind);
    if (l == Shape::Constant) l = Shape::Node;
    // Made from the expression, then given the statement's line, which AssignBinary reports before
    // it works anything out. Both operands are in use, so the target's slot goes into count.
    Code* code = Make(value);
    code->line = s.pos.line;
    code->count = slot;
    code->a = integers ? IntegerOperand(*value.left, l) : DoubleOperand(*value.left, l);
    code->b = integers ? IntegerOperand(*value.right, r) : DoubleOperand(*value.right, r);
    const bool global = place == Shape::Global;
    code->run.statement = ByArithmetic(value.op, [&]<Op O>() -> StatementRun {
      return ByShapes(l, r, [&]<Shape L, Shape R>() -> StatementRun {
        // Picks the closure for the kind of slot written to; the operator and the operand shapes
        // are already fixed by the lambdas around it.
        const auto pick = [&]<typename T>() -> StatementRun {
          return global ? &Engine::AssignBinary<T, O, Shape::Global, L, R> : &Engine::AssignBinary<T, O, Shape::Local, L, R>;
        };
        if constexpr (O == Op::Divide)
          return pick.template operator()<double>();
        else if constexpr (O == Op::Modulo || O == Op::IntegerDivide)
          return pick.template operator()<int64_t>();
        else
          return integers ? pick.template operator()<int64_t>() : pick.template operator()<double>();
      });
    });
    return code;
  }

  // Whether a type names a class of the script (not an interface, not the
  // host's): an object of that static type is of the class or a subclass,
  // and converts to it as it is.
  bool ScriptClass(const Type& type) const {
    // The first class whose name matches, ignoring case, decides. A name that is not found is not
    // the script's, and the answer is False, which keeps the object on the tree's converting path.
    for (const auto& decl : store.program_.classes)
      if (EqualsNoCase(decl->name.str(), type.cls.str())) return !decl->isInterface;
    return false;
  }

  // A value of any type, as the tree works it out, or read in place from an
  // element of an array variable.
  const Code* ValueOf(const Expr& e) {
    // ValueElement returns a copy of the element, so the variable that receives it does not
    // disturb the array.
    if (e.target == Target::ArrayElement)
      if (Code* element = ElementOf(e, [](Code* c, Shape place) {
            c->run.value = place == Shape::Global ? &Engine::ValueElement<Shape::Global> : &Engine::ValueElement<Shape::Local>;
          }))
        return element;
    Code* code = Make(e);
    code->run.value = &Engine::ValueTree;
    return code;
  }

  // A method without arguments of a script object in a variable or Me,
  // giving a number; nullptr for any other.
  Code* Method(const Expr& e) {
    const Function* function = e.call().script;
    const Expr* receiver = e.call().receiver;
    // Parameters, a role other than Plain or a missing self slot rule the method out. A call on Me
    // needs no receiver; otherwise the object must be in a plain variable, because CallMethod
    // fetches it by slot.
    if (!function || function->selfSlot < 0 || function->role != MethodRole::Plain || !e.call().args.empty() ||
        !function->params.empty() || (!e.onMe && (!receiver || !Plain(*receiver))))
      return nullptr;
    auto call = std::make_unique<CallCode>();
    // The two pairs of reached methods and bodies start out null. CallMethod fills them as it
    // runs, so nothing of the called method is compiled here.
    call->function = function;
    Code* code = Make(e);
    code->a.call = store.calls_.emplace_back(std::move(call)).get();
    // When this is 0 or more, CallMethod looks the method up at that index in the table of the
    // object's actual class, so an override in a subclass is the one that runs. A negative slot
    // calls the function named above directly.
    code->b.slot = e.slot;
    if (receiver) code->count = receiver->slot;
    const bool integer = e.type.is(TypeKind::Integer);
    // Node does not mean a closure here: it stands for Me, for which CallMethod reads the frame's
    // Me slot and ignores count.
    const Shape place = e.onMe ? Shape::Node : Place(*receiver);
    const auto pick = [&]<typename T>() {
      return ByShape(place, []<Shape S>() -> T (*)(Interpreter&, const Code&) {
        if constexpr (S == Shape::Node) return &Engine::CallMethod<T, true, S>;
        return &Engine::CallMethod<T, false, S == Shape::Global ? Shape::Global : Shape::Local>;
      });
    };
    // The member set must agree with the function that asked: Integer calls Method for Integer
    // expressions, Double for the others.
    if (integer)
      code->run.integer = pick.template operator()<int64_t>();
    else
      code->run.number = pick.template operator()<double>();
    return code;
  }

  // A declared variable's first value: 0, 0.0 or False.
  const Code* Constant(const Stmt& s) {
    // The operand a is left as Make gave it and must read as zero. ZeroDouble and False depend on
    // the same, so a change to Operand's starting state would change what variables are declared
    // with.
    Code* code = Make(s);
    code->run.integer = &Engine::IntegerConstant;
    return code;
  }
  const Code* False(const Stmt& s) {
    Code* code = Make(s);
    code->run.boolean = &Engine::BooleanConstant;
    return code;
  }
  const Code* ZeroDouble(const Stmt& s) {
    Code* code = Make(s);
    code->run.number = &Engine::DoubleConstant;
    return code;
  }

  const Code* Assign(const Stmt& s) {
    const Expr& target = *s.target;
    const Expr& value = *s.value;
    // Three compiled forms are tried: a plain variable, an array element and an Integer field of
    // an object in a variable. A target that fits none of them becomes AssignTree.
    if (Plain(target))
      if (Code* code = Store(s, &value, target.type, Place(target), target.slot)) return code;
    if (target.target == Target::ArrayElement) {
      // Both are filled by the lambda below, and only if the target and the value have matching
      // types. They stay null for an array of strings, for instance.
      StatementRun run = nullptr;
      const Code* stored = nullptr;
      // The index is compiled before the value, but that has no bearing on the run: StoreElement
      // runs b, the value, before Element runs a, the index.
      Code* element = ElementOf(target, [&](Code*, Shape place) {
        const bool global = place == Shape::Global;
        if (target.type.is(TypeKind::Integer) && target.type.bits >= 64 && value.type.is(TypeKind::Integer)) {
          run = global ? &Engine::StoreElement<int64_t, Shape::Global> : &Engine::StoreElement<int64_t, Shape::Local>;
          stored = Integer(value);
        } else if (target.type.is(TypeKind::Double) && !target.type.single && value.type.numeric()) {
          run = global ? &Engine::StoreElement<double, Shape::Global> : &Engine::StoreElement<double, Shape::Local>;
          stored = Real(value);
        } else if (target.type.is(TypeKind::Boolean) && value.type.is(TypeKind::Boolean)) {
          run = global ? &Engine::StoreElement<bool, Shape::Global> : &Engine::StoreElement<bool, Shape::Local>;
          stored = Boolean(value);
        }
      });
      // An element closure without a run function must not be handed out, since calling it would
      // jump through an unset pointer. It stays in the arena and the assignment goes to the tree.
      if (element && run) {
        // ElementOf made the closure from the target expression; node and line now become the
        // statement's. StoreElement uses the line both for the crash report and for errors about
        // the array or the index.
        element->node.stmt = &s;
        element->line = s.pos.line;
        element->run.statement = run;
        element->b.code = stored;
        return element;
      }
    }
    if (target.target == Target::Field && !target.onMe && target.call().receiver && Plain(*target.call().receiver) &&
        target.type.is(TypeKind::Integer) && target.type.bits >= 64 && value.type.is(TypeKind::Integer) &&
        target.pos.line == s.pos.line) {  // a Nil object is named at the statement's line, the target's
      const Expr& object = *target.call().receiver;
      Code* code = Make(s);
      // The value goes into a, the field's index into b and the object variable's slot into count.
      // StoreIntegerField works the value out before it looks at the object, so an error in the
      // value comes ahead of a Nil object.
      code->a.code = Integer(value);
      code->b.slot = target.slot;
      code->count = object.slot;
      code->run.statement =
          object.global ? &Engine::StoreIntegerField<Shape::Global> : &Engine::StoreIntegerField<Shape::Local>;
      return code;
    }
    Code* code = Make(s);
    code->run.statement = &Engine::AssignTree;
    return code;
  }

  void Var(const Stmt& s, std::vector<const Code*>& out) {
    std::vector<const Code*> items;
    for (const VarItem& item : s.vars) {
      // A static variable or an array has no closure. Stopping early leaves items shorter than the
      // statement's list, which the test after the loop looks for.
      if (item.isStatic || item.isArray) break;
      // A variable without a first value still gets a closure, one that stores zero. A declaration
      // inside a loop therefore starts afresh on each trip.
      Code* code = Store(s, item.init.get(), item.type, item.global ? Shape::Global : Shape::Local, item.slot);
      if (!code) break;
      items.push_back(code);
    }
    // All or nothing: if one variable cannot be compiled, the tree runs the whole statement.
    // Keeping the closures already made as well would work out their first values twice.
    if (items.size() != s.vars.size()) return out.push_back(TreeStatement(s));
    out.insert(out.end(), items.begin(), items.end());
  }

  const Code* TreeStatement(const Stmt& s) {
    Code* code = Make(s);
    code->run.statement = &Engine::StatementTree;
    return code;
  }

  // A condition that compares two Integers, made the closure of the If or
  // While that tests it (pick gives it for the operator and the shapes);
  // nullptr for any other condition.
  template <class Pick>
  BranchCode* Fused(const Stmt& s, const Expr& condition, Pick pick) {
    if (condition.target != Target::Primitive || condition.kind != ExprKind::Binary ||
        !OperatorOf(condition.op).comparison() || !condition.left->type.is(TypeKind::Integer) ||
        !condition.right->type.is(TypeKind::Integer))
      return nullptr;
    Shape l = ShapeOf(*condition.left, TypeKind::Integer), r = ShapeOf(*condition.right, TypeKind::Integer);
    if (l == Shape::Constant) l = Shape::Node;
    // A BranchCode, not a plain Code, because IfCompare and WhileCompare cast their closure to
    // one. The caller must still set then, which both call without a null test.
    BranchCode* code = store.codes_.New<BranchCode>();
    code->node.expr = &condition;
    code->line = s.pos.line;
    code->a = IntegerOperand(*condition.left, l);
    code->b = IntegerOperand(*condition.right, r);
    code->run.statement = ByComparison(condition.op, [&]<Op O>() -> StatementRun {
      return ByShapes(l, r, [&]<Shape L, Shape R>() -> StatementRun { return pick.template operator()<O, L, R>(); });
    });
    return code;
  }

  const Code* If(const Stmt& s) {
    // Only an If without ElseIf can be fused, since a BranchCode has room for one condition, one
    // block and an Else.
    if (s.blocks().branches.size() == 1) {
      const Branch& only = s.blocks().branches.front();
      if (BranchCode* code = Fused(s, *only.condition, []<Op O, Shape L, Shape R>() -> StatementRun {
            return &Engine::IfCompare<O, L, R>;
          })) {
        code->then = Block(only.body);
        if (s.blocks().otherwise) code->otherwise = Block(*s.blocks().otherwise);
        return code;
      }
    }
    std::vector<const Code*> parts;
    // Conditions and blocks alternate, and count is the number of branches, not of parts. An If
    // with one ElseIf gives c0, b0, c1, b1 and a count of 2, and Engine::If finds branch i at 2 *
    // i and 2 * i + 1.
    for (const Branch& branch : s.blocks().branches) {
      parts.push_back(Boolean(*branch.condition));
      parts.push_back(Block(branch.body));
    }
    Code* code = Make(s);
    code->a.list = List(parts);
    code->count = static_cast<int32_t>(s.blocks().branches.size());
    // A null pointer means there is no Else; Engine::If then ends normally when no condition
    // holds.
    code->b.code = s.blocks().otherwise ? Block(*s.blocks().otherwise) : nullptr;
    code->run.statement = &Engine::If;
    return code;
  }

  const Code* Return(const Stmt& s) {
    const Type* result = s.blocks().result;
    Code* code = Make(s);
    // The tree's form is set first and replaced only when a typed one fits, so a Return without a
    // value, a sized result or a result that is not a number keeps it.
    code->run.statement = &Engine::ReturnTree;
    if (!s.value || !result || result->bits < 64) return code;
    if (result->is(TypeKind::Integer) && s.value->type.is(TypeKind::Integer)) {
      code->a.code = Integer(*s.value);
      code->run.statement = &Engine::Return<int64_t>;
    } else if (result->is(TypeKind::Double) && !result->single && s.value->type.numeric()) {
      // Real matters here even for an Integer value. Engine::Run looks for exactly a double in
      // returnValue_ and gives 0 for anything else, so Return 3 in a Function giving a Double has
      // to leave 3.0.
      code->a.code = Real(*s.value);
      code->run.statement = &Engine::Return<double>;
    }
    return code;
  }

  const Code* Loop(const Stmt& s) {
    Code* code = Make(s);
    if (s.kind == StmtKind::While) {
      const Branch& loop = s.blocks().branches.front();
      // The fused closure carries its own node and line and replaces the one made above, which is
      // then not part of the result.
      if (BranchCode* fused = Fused(s, *loop.condition, []<Op O, Shape L, Shape R>() -> StatementRun {
            return &Engine::WhileCompare<O, L, R>;
          })) {
        fused->then = Block(loop.body);
        return fused;
      }
      code->a.code = Boolean(*loop.condition);
      code->b.code = Block(loop.body);
      code->run.statement = &Engine::While;
    } else if (s.kind == StmtKind::Do) {
      auto loop = std::make_unique<DoCode>();
      // A missing condition stays null, and Engine::Do skips that test. With Do Until x > 3,
      // topUntil is True and the loop ends on the first trip where the comparison gives True; with
      // While the flag is False and it ends when the comparison does.
      if (s.blocks().topCondition) loop->top = Boolean(*s.blocks().topCondition);
      if (s.blocks().bottomCondition) loop->bottom = Boolean(*s.blocks().bottomCondition);
      loop->body = Block(s.blocks().body);
      loop->topUntil = s.topUntil;
      loop->bottomUntil = s.bottomUntil;
      code->a.doLoop = store.doLoops_.emplace_back(std::move(loop)).get();
      code->run.statement = &Engine::Do;
    } else {
      const LoopHead& head = *s.head;
      auto loop = std::make_unique<ForCode>();
      // The slot is listed only when the loop declares its counter. Engine's guard clears the
      // listed slots at the end, so a counter declared outside must stay out of the list to keep
      // its value after the loop.
      if (!head.loopTypeName.empty()) loop->own.push_back(head.loopSlot);
      const bool integer = head.loopType.is(TypeKind::Integer);
      // Null covers two cases that ForInteger tells apart through the loop head: a missing Step,
      // which counts as 1, and a bound that is not an Integer, which the tree works out and
      // converts. For a Double counter all three stay null, since ForDouble always asks the tree.
      const auto bound = [&](const ExprPtr& e) -> const Code* {
        return integer && e && e->type.is(TypeKind::Integer) ? Integer(*e) : nullptr;
      };
      loop->from = bound(head.from);
      loop->to = bound(head.to);
      loop->step = bound(head.step);
      loop->body = Block(s.blocks().body);
      code->a.loop = store.loops_.emplace_back(std::move(loop)).get();
      code->run.statement = integer ? &Engine::ForInteger : &Engine::ForDouble;
    }
    return code;
  }

  const Code* Select(const Stmt& s) {
    // A missing expression passes, because only a range has an upper bound. The lower one is
    // tested for presence separately.
    const auto integer = [](const ExprPtr& e) { return !e || e->type.is(TypeKind::Integer); };
    if (!s.value->type.is(TypeKind::Integer)) return TreeStatement(s);
    // All tests are checked before anything is compiled. A single one that does not compare
    // Integers sends the whole Select to the tree, so the order of the tests is never split
    // between the two.
    for (const CaseClause& clause : s.blocks().cases)
      for (const CaseTest& test : clause.tests)
        if (test.kind == CaseTest::IsA || !test.low || !integer(test.low) || !integer(test.high))
          return TreeStatement(s);
    auto select = std::make_unique<SelectCode>();
    select->subject = Integer(*s.value);
    for (const CaseClause& clause : s.blocks().cases) {
      SelectCode::Clause& compiled = select->clauses.emplace_back();
      for (const CaseTest& test : clause.tests) {
        // A literal is stored as a plain number with low left null, which Matches takes as the
        // sign to use value. Case 3 becomes value 3 without closures; Case 1 To 5 becomes value 1
        // with a closure for the 5, run only when the subject is at least 1.
        const bool constant = test.low->target == Target::Primitive && test.low->kind == ExprKind::Integer;
        compiled.tests.push_back({test.kind, test.op, constant ? nullptr : Integer(*test.low),
                                  test.high ? Integer(*test.high) : nullptr, constant ? test.low->integer : 0});
      }
      compiled.body = Block(clause.body);
    }
    if (s.blocks().otherwise) select->otherwise = Block(*s.blocks().otherwise);
    Code* code = Make(s);
    code->a.select = store.selects_.emplace_back(std::move(select)).get();
    code->run.statement = &Engine::SelectInteger;
    return code;
  }

  // Appends to the list instead of returning a closure, because a Var adds one for each variable.
  // Kinds without a compiled form are added as a closure that runs the tree's Exec.
  void Statement(const Stmt& s, std::vector<const Code*>& out) {
    switch (s.kind) {
      case StmtKind::Assign:
        return out.push_back(Assign(s));
      case StmtKind::Var:
        return Var(s, out);
      case StmtKind::If:
        return out.push_back(If(s));
      case StmtKind::Return:
        return out.push_back(Return(s));
      case StmtKind::While:
      case StmtKind::Do:
      case StmtKind::For:
        return out.push_back(Loop(s));
      case StmtKind::Select:
        return out.push_back(Select(s));
      default:
        return out.push_back(TreeStatement(s));
    }
  }
};

const Code& CodeStore::Body(const Function& function) {
  // A new entry starts as null, which marks the method as not compiled yet. The reference stays
  // valid during compiling: an unordered_map does not move its elements, and calls inside the body
  // do not compile their targets here.
  const Code*& code = compiled_[&function];
  if (!code) code = Compiler{*this}.Block(function.body);
  return *code;
}

const Code& CodeStore::Loop(const Stmt& loop) {
  // Loops share the map with methods, keyed by address, so the two cannot clash. Only loops asked
  // for through this function are entered; one inside a compiled block is compiled as part of that
  // block.
  const Code*& code = compiled_[&loop];
  if (!code) code = Compiler{*this}.Loop(loop);
  return *code;
}

}  // namespace plughost
